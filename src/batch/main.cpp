// Placeholder until the headless command lands.
int main() { return 0; }
