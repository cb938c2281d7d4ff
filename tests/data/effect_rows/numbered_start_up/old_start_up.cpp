// A start-up row in the numbered form of the other kinds.
extern const EffectStartUpRow kOldStartUp{5, &attach_old};
