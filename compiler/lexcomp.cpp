// lexcomp: compiles a definition file into a question database.
int main() { return 0; }
