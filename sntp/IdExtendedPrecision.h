#pragma once
// The timestamp arithmetic is defined on the x87 unit's 64-bit significand. A thread
// can run with less: Windows starts threads made by CreateThread (and some DLLs leave
// the unit) at 53 bits, and then long double results differ in their last bits.
// While a TExtendedPrecision lives, the unit computes with 64 bits; it puts the
// caller's setting back when it goes. The compiler may move arithmetic across it, so
// the inputs pass through Fence once it is in place, and the results before it goes.

class TExtendedPrecision {
public:
#if defined(__i386__) || defined(__x86_64__)
  TExtendedPrecision() {
    asm volatile("fnstcw %0" : "=m"(FSaved) : : "memory");
    const unsigned short extended = FSaved | PrecisionControl;
    if (extended != FSaved) asm volatile("fldcw %0" : : "m"(extended) : "memory");
  }
  ~TExtendedPrecision() {
    if ((FSaved & PrecisionControl) != PrecisionControl) asm volatile("fldcw %0" : : "m"(FSaved) : "memory");
  }
#else
  TExtendedPrecision() = default;
#endif
  TExtendedPrecision(const TExtendedPrecision&) = delete;
  TExtendedPrecision& operator=(const TExtendedPrecision&) = delete;

#if defined(__i386__) || defined(__x86_64__)
private:
  static constexpr unsigned short PrecisionControl = 0x0300;  // bits 8-9: 11 is 64 bits
  unsigned short FSaved = 0;
#endif
};

// Nothing computed from `value` is computed before this point, and `value` itself is
// computed and stored by it.
template <class T>
void Fence(T& value) {
  asm volatile("" : "+m"(value));
}
