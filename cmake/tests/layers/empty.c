/* empty.c - the one source of every target of the layer fixture. */
int fixture_empty(void);
int fixture_empty(void)
{
    return 0;
}
