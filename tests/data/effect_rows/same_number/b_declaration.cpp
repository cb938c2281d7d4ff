// Declares a dialog row numbered 10, the number kFirstDialog also has.
extern const EffectDialogRow kSecondDialog{10, {"MenuSecond|Second"}};
