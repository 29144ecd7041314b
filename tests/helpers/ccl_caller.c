/* A caller of the connection library written in plain C: it loads the library by the path it is
 * given, binds its functions by name and calls them in the order a caller uses them, against the
 * two controllers of the simulated bus (with its protocols) that port 1 of the settings leads to.
 * Nothing else is called first. Each failed check is a line on standard error; the exit code is
 * 0 when all of them held, 1 otherwise, 2 when the library or one of its functions is missing. */

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

typedef int (*OpenConnection)(const char*);
typedef int (*NoArguments)(void);
typedef int (*SetLanguage)(int);
typedef int (*SendCommand)(int, int, int, int, const unsigned char*, unsigned char);
typedef int (*ReceiveAnswer)(unsigned char*);
typedef int (*GetCmdBytes)(unsigned char*, unsigned char*);
typedef int (*GetExtInfo)(int, unsigned char*);
typedef int (*GetBurstBlock)(unsigned char*);
typedef int (*ReceiveBigAnswer)(int, int, int, unsigned char*, int);
typedef int (*Write)(const unsigned char*, unsigned char, int);
typedef int (*Read)(unsigned char*, unsigned char, int);

static int failures = 0;

static void expect(int got, int expected, const char* what) {
    if (got != expected) {
        fprintf(stderr, "ccl_caller: %s: %d, expected %d\n", what, got, expected);
        ++failures;
    }
}

static void expectBytes(const unsigned char* got, const unsigned char* expected, size_t count, const char* what) {
    size_t i;
    for (i = 0; i < count; ++i) {
        if (got[i] != expected[i]) {
            fprintf(stderr, "ccl_caller: %s: byte %u is 0x%02x, expected 0x%02x\n", what, (unsigned)i, got[i],
                    expected[i]);
            ++failures;
            return;
        }
    }
}

static unsigned little16(const unsigned char* bytes) {
    return bytes[0] | (unsigned)bytes[1] << 8;
}

static void* bound(void* library, const char* name) {
    void* function = dlsym(library, name);
    if (!function) {
        fprintf(stderr, "ccl_caller: %s is missing\n", name);
    }
    return function;
}

int main(int argc, char** argv) {
    void* library;
    OpenConnection openConnection;
    NoArguments closeConnection, clear, getComHandle, extendedInfo;
    SetLanguage setLanguage;
    SendCommand sendCommand;
    ReceiveAnswer receiveAnswer;
    GetCmdBytes getCmdBytes;
    GetExtInfo getExtInfo;
    GetBurstBlock getBurstBlock;
    ReceiveBigAnswer receiveBigAnswer;
    Write writeRaw;
    Read readRaw;
    unsigned char answer[240];
    unsigned char big[620];
    unsigned char block[1024];
    unsigned char cmd1 = 0, cmd2 = 0, id = 0;
    int got;

    if (argc != 2) {
        fprintf(stderr, "usage: ccl_caller LIBRARY\n");
        return 2;
    }
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "ccl_caller: %s\n", dlerror());
        return 2;
    }
    /* Function pointers from dlsym, the way POSIX gives them. */
    *(void**)&openConnection = bound(library, "cclOpenConnection");
    *(void**)&closeConnection = bound(library, "cclCloseConnection");
    *(void**)&setLanguage = bound(library, "cclSetLanguage");
    *(void**)&sendCommand = bound(library, "cclSendCommand");
    *(void**)&receiveAnswer = bound(library, "cclReceiveAnswer");
    *(void**)&getCmdBytes = bound(library, "cclGetCmdBytes");
    *(void**)&extendedInfo = bound(library, "cclExtendedInfo");
    *(void**)&getExtInfo = bound(library, "cclGetExtInfo");
    *(void**)&getBurstBlock = bound(library, "cclGetBurstBlock");
    *(void**)&receiveBigAnswer = bound(library, "cclReceiveBigAnswer");
    *(void**)&writeRaw = bound(library, "cclWrite");
    *(void**)&readRaw = bound(library, "cclRead");
    *(void**)&clear = bound(library, "cclClear");
    *(void**)&getComHandle = bound(library, "cclGetComHandle");
    if (!openConnection || !closeConnection || !setLanguage || !sendCommand || !receiveAnswer || !getCmdBytes ||
        !extendedInfo || !getExtInfo || !getBurstBlock || !receiveBigAnswer || !writeRaw || !readRaw || !clear ||
        !getComHandle || !bound(library, "cclConfigureConnection") || !bound(library, "cclSetVersion")) {
        return 2;
    }

    expect(setLanguage(1), 1, "cclSetLanguage(1)");
    expect(getComHandle(), -1, "cclGetComHandle before opening");
    /* "0": the port of the settings, which name none. */
    expect(openConnection("0"), 0, "cclOpenConnection(\"0\")");
    expect(getComHandle() != -1, 1, "cclGetComHandle after opening is a handle");
    clear();

    /* The poll of controller 1: head, then its status, flags and process values. */
    expect(sendCommand(0, 1, 18, 0, NULL, 0), 0, "poll of controller 1 sent");
    got = receiveAnswer(answer);
    expect(got, 12 + 32 + 16 + 16, "poll answer length");
    if (got == 76) {
        expect(little16(answer + 2), 32, "status length in the poll answer");
        expect(little16(answer + 12), 215, "first status value of controller 1");
        expect(little16(answer + 44), 4711, "first flag of controller 1");
    }
    getCmdBytes(&cmd1, &cmd2);
    expect(cmd1, 18, "cmd1 of the poll answer");
    expect(cmd2, 0, "cmd2 of the poll answer");
    expect(extendedInfo(), 0, "extension of the poll answer");

    /* The version block of controller 2 and the display descriptor of controller 1. */
    {
        static const unsigned char version[12] = {2, 0, 7, 0, 3, 0, 1, 0, 2, 0, 3, 0};
        static const unsigned char descriptor[8] = {0x01, 0, 21, 0, 8, 0, 2, 0};
        expect(sendCommand(0, 2, 148, 0, NULL, 0), 0, "version request sent");
        expect(receiveAnswer(answer), 12, "version answer length");
        expectBytes(answer, version, sizeof version, "version block of controller 2");
        expect(sendCommand(0, 1, 146, 0, NULL, 0), 0, "descriptor request sent");
        expect(receiveAnswer(answer), 8, "descriptor answer length");
        expectBytes(answer, descriptor, sizeof descriptor, "display descriptor of controller 1");
        getCmdBytes(&cmd1, &cmd2);
        expect(cmd1, 146, "cmd1 of the descriptor answer");
    }

    /* The head of the first protocol: asked for with command 22, fetched in blocks of 240. */
    {
        const unsigned char head = 0;
        expect(sendCommand(0, 0, 22, 0, &head, 1), 0, "protocol head chosen");
        memset(big, 0, sizeof big);
        expect(receiveBigAnswer(0, 0, 165, big, 620), 620, "protocol head fetched");
        expectBytes(big, (const unsigned char*)"PROT", 4, "protocol head");
        expect(little16(big + 6), 8, "ring size of the first protocol");
        expect(little16(big + 12), 4, "columns of the first protocol");
    }

    /* A burst of controller 1: one block of one zero byte, then the end. */
    expect(sendCommand(0, 1, 144, 0, NULL, 0), 0, "burst start sent");
    got = getBurstBlock(block);
    expect(got, 1, "first burst block size");
    if (got == 1) {
        expect(block[0], 0, "first burst block");
    }
    expect(getBurstBlock(block), 0, "end of the burst");
    expect(getExtInfo(1, &id), 0, "cclGetExtInfo(1)");
    expect(getExtInfo(2, &id), -1, "cclGetExtInfo(2)");

    /* Raw bytes: "LIV" comes back as a burst block holding it. */
    {
        static const unsigned char alive[3] = {'L', 'I', 'V'};
        static const unsigned char expected[9] = {0x80, 0x80, 0x80, 0x80, 3, 0, 'L', 'I', 'V'};
        unsigned char raw[10];
        expect(writeRaw(alive, 3, 200), 3, "cclWrite of LIV");
        expect(readRaw(raw, 10, 1000), 10, "cclRead of its answer");
        expectBytes(raw, expected, sizeof expected, "answer to LIV");
    }

    closeConnection();
    expect(getComHandle(), -1, "cclGetComHandle after closing");
    if (dlclose(library) != 0) {
        fprintf(stderr, "ccl_caller: %s\n", dlerror());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
