// Box and Gaussian blurs over plain pixel arrays (rows packed without gaps), four channels (red, green, blue,
// alpha, each blurred on its own) or one. A Gaussian is three box passes of widths from boxesForGauss; the
// one-channel form softens the shadow of rendered text. Each pass costs the same per pixel whatever the radius:
// a running sum gains one sample and loses one. Beyond a row's or column's ends its first and last pixels
// count as repeated, however narrow the image.
//
// The blurs use both buffers as working space: afterwards source holds an intermediate result. Nothing is
// written when a size is below 1.
#pragma once

// Odd widths of n box blurs that together approximate a Gaussian of sigma. Nothing when n < 1.
void boxesForGauss(double sigma, double* sizes, int n);

// One pass of radius r along the rows (H) or the columns (T), source into target.
void boxBlurH(unsigned char const* source, unsigned char* target, int w, int h, double r);
void boxBlurT(unsigned char const* source, unsigned char* target, int w, int h, double r);
// Both passes; the result is in target.
void boxBlur(unsigned char* source, unsigned char* target, int w, int h, double r);
// The result is in target.
void gaussianBlur(unsigned char* source, unsigned char* target, int w, int h, double sigma);

void boxBlurHMono(unsigned char const* source, unsigned char* target, int w, int h, double r);
void boxBlurTMono(unsigned char const* source, unsigned char* target, int w, int h, double r);
void boxBlurMono(unsigned char* source, unsigned char* target, int w, int h, double r);
void gaussianBlurMono(unsigned char* source, unsigned char* target, int w, int h, double sigma);
