// Two neighbouring doubles rounded to float and widened back. Exits with 0
// when both hold the float's value, as the language requires; GCC 12's
// straight-line vectoriser turns the two into one vector conversion there and
// back, which it then folds away, leaving the doubles unrounded.
struct Pair {
    double a, b;
};

__attribute__((noinline)) void Round(Pair& p) {
    p.a = double(float(p.a));
    p.b = double(float(p.b));
}

int main() {
    volatile double value = 0.1;
    Pair p{value, value};
    Round(p);
    return p.a == double(0.1f) && p.b == double(0.1f) ? 0 : 1;
}
