// A program that does nothing: the build embeds a known version block in it for the tests.
int main()
{
    return 0;
}
