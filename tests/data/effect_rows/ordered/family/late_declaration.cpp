// A declaration file whose row comes last although its name sorts first.
extern const DeclaredEffectRow kLateRow{30, &declared<LateArguments>};
extern const EffectStartUpRow kLateStartUp{"late", {}, &attach_late};
extern const SliderEndsRow kLateEnds{1, &late_ends};
