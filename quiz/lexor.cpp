// lexor: the quiz program.
int main() { return 1; }
