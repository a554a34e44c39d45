// The runner's process entry.
int main() {
    return 0;
}
