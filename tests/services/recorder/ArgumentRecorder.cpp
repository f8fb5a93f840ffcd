// Stands in for the companion application: appends every argument after the first to the file the
// first names, each followed by a NUL byte, so a test can read back exactly what it was given.
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::FILE* record = std::fopen(argv[1], "ab");
    if (!record)
        return 1;
    for (int index = 2; index < argc; ++index) {
        std::fputs(argv[index], record);
        std::fputc('\0', record);
    }
    return std::fclose(record) == 0 ? 0 : 1;
}
