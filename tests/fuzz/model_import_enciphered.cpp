// The enciphered model file: the input is the model text, which the target enciphers as the
// modelling tool does before the import reads it back. Random bytes of an enciphered file would
// only ever decipher to noise; this way the text behind the cipher reaches the parser, and the
// cipher is checked to give back what it was given.

#include "FuzzTarget.h"

#include "lumeno/import/ImportXml.h"
#include "lumeno/import/ModelCipher.h"

namespace {

constexpr std::string_view trailer = "Vorlane fuzz key trailer, forty bytes ..";
static_assert(trailer.size() == modelTrailerLength);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::bytesOf(data, size);
    const std::optional<std::string> enciphered = encipherModelText(text, trailer);
    fuzz::check(enciphered.has_value(), "a text could not be enciphered");
    const std::optional<std::string> deciphered = decipherModelText(*enciphered);
    fuzz::check(deciphered.has_value() && *deciphered == text.substr(0, text.find('\0')),
                "deciphering does not give back the enciphered text");

    fuzz::keepXmlLibraryReady();
    fuzz::FuzzRun run;
    fuzz::writeFile(fuzz::projectFolder() / "modul.xml", *enciphered);
    importModelXml();
    return 0;
}
