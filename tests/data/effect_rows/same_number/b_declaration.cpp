extern const DeclaredEffectRow kSecondRow{10, &declared<SecondArguments>};
