// A declared effect's row in the numbered form it had.
extern const DeclaredEffectRow kOldRow{40, &declared<OldArguments>};
