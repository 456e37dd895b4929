// Reals a device keeps in hundredths (a gain, an amplification, an analog output's
// fixed value): the value times 100, truncated toward zero, in an integer field. The
// program image's encoders and decoders take them so (image/image_layout.h), and a file
// made elsewhere is opened with them as a device keeps them (CBlockObj::FitToDevice).
#pragma once

// A real multiplied by 100 and truncated toward zero, held to the int range
// (NaN gives 0).
int Times100(double v);
// The real of a field in hundredths: the value nearest v / 100 that Times100
// turns back into v (so a value read from an image is written back unchanged).
double FromHundredths(long long v);
// What a device keeps of a real: v when it is whole hundredths, else v cut to them
// (toward zero). A value past the int range of hundredths, or not a number, is v itself:
// no device keeps it, and PC->Device refuses it by name.
double KeptInHundredths(double v);
