#ifdef RV_XBOX360
A
#elif B
C
#else
D
#endif
// end