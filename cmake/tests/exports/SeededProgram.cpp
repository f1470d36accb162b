// SeededProgram.cpp - a program that links one library with thread storage at
// its start, as the host links its own libraries.
extern "C" int seededStorageCount();

int main()
{
    return seededStorageCount() == 1 ? 0 : 1;
}
