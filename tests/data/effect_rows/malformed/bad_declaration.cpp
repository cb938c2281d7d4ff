// A row declared in another form than the writer reads.
const DeclaredEffectRow kBadRow{&declared<BadArguments>};
