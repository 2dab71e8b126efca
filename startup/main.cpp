/*
 * Prints one fixed line to standard output and returns 0.
 */
#include <cstdio>

int main()
{
    std::printf("kv3launcher v2.4.1\n");
    return 0;
}
