// A declaration file with two rows, the second (wrapped after its number)
// placed between its own first and the other file's.
extern const DeclaredEffectRow kEarlyRow{10, &declared<EarlyArguments>};
extern const DeclaredEffectRow kMiddleRow{20,
    &declared<MiddleArguments>};
// A pointer to a row is no row: const DeclaredEffectRow* row = &kEarlyRow;
// A start-up row is listed by its name, whatever the start-ups it names.
extern const EffectStartUpRow kEarlyStartUp{"early", {"late"}, &attach_early};
