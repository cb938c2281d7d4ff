// Declares a dialog row numbered 10, the number kSecondDialog also has.
extern const EffectDialogRow kFirstDialog{10, {"MenuFirst|First"}};
