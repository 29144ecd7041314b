// Appends what it was started with to the file named by its first argument: its working folder,
// its arguments after the second, and the text of the file named by the second as it was then.
// Lets tests see how often a program ran, how, and what it could read.
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        return 99;
    }
    FILE* out = std::fopen(argv[1], "ab");
    if (!out) {
        return 98;
    }
    char cwd[4096];
    std::fprintf(out, "cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    for (int i = 3; i < argc; ++i) {
        std::fprintf(out, "[%s]\n", argv[i]);
    }
    std::fprintf(out, "text=");
    if (FILE* in = std::fopen(argv[2], "rb")) {
        char chunk[4096];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
            std::fwrite(chunk, 1, n, out);
        }
        std::fclose(in);
    }
    std::fprintf(out, "\n--\n");
    std::fclose(out);
    return 0;
}
