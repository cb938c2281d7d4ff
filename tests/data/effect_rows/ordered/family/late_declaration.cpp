// A declaration file whose dialog row comes first by its number although
// its name sorts last.
extern const DeclaredEffectRow kLateRow{&declared<LateArguments>};
extern const EffectStartUpRow kLateStartUp{"late", {}, &attach_late};
extern const SliderEndsRow kLateEnds{1, &late_ends};
extern const EffectDialogRow kLateDialog{10, {"MenuLate|Late"}};
