// skarnhold: the runner with the compiled game and its embedded container.
#include <cstdio>

int main(int argc, char** argv)
{
    std::fprintf(stderr, "skarnhold: the game is not linked in yet\n");
    return 1;
}
