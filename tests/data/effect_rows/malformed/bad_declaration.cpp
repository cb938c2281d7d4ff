// A row declared in another form than the writer reads.
const DeclaredEffectRow kBadRow{10, &declared<BadArguments>};
