// Placeholder until the program's top level exists.
int main() {
    return 0;
}
