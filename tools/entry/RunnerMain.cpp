// skarnhold-runner: the runner alone, with an empty link record; runs the container named by "-game".
#include <cstdio>

int main(int argc, char** argv)
{
    std::fprintf(stderr, "skarnhold-runner: no container loader yet\n");
    return 1;
}
