extern const DeclaredEffectRow kFirstRow{10, &declared<FirstArguments>};
