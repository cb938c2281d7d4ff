// A declaration file with two rows, the second wrapped after its brace; the
// declared effects are listed by their rows' names, the numbered kinds by
// their numbers, whatever the files' names and folders.
extern const DeclaredEffectRow kEarlyRow{&declared<EarlyArguments>};
extern const DeclaredEffectRow kMiddleRow{
    &declared<MiddleArguments>};
// A pointer to a row is no row: const DeclaredEffectRow* row = &kEarlyRow;
// A start-up row is listed by its name, whatever the start-ups it names.
extern const EffectStartUpRow kEarlyStartUp{"early", {"late"}, &attach_early};
extern const EffectDialogRow kEarlyDialog{20, {"MenuEarly|Early"}};
