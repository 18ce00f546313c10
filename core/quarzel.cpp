// The program's entry point: the start-up window takes it from here.
int main()
{
    return 0;
}
