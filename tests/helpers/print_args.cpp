// Writes each argument on a line of its own into the file named by the first argument, then
// ends with the exit code given as the second; lets tests see exactly what a child received.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        return 99;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        return 98;
    }
    char cwd[4096];
    std::fprintf(out, "cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    for (int i = 3; i < argc; ++i) {
        std::fprintf(out, "[%s]\n", argv[i]);
    }
    std::fclose(out);
    return std::atoi(argv[2]);
}
