#pragma once
// Pixel and frame conversions between the layouts the cameras deliver and the
// ones the engine, the camera view and the drivers work on.
//
// Buffers are row-major and tightly packed. A 4-byte pixel is four bytes in
// memory order (byte 0 first); the functions taking int* read it that way.
// Output buffers belong to the caller and must hold the whole output. Every
// function does nothing (or returns false / an empty image) for null buffers
// and sizes that are not positive.
#include <QList>
#include <opencv2/core/mat.hpp>

struct AVFrame;
class CammerWidgetBase;

// Bytes of a colour pixel in the frames, templates and pictures the cameras
// hand over and the engine and the views work on: bytes 0, 1 and 2 as the
// camera puts them, nothing after them. Shown, byte 0 is blue.
constexpr int kColourPixelBytes = 3;

// gaRGB2Gray[k][i] = i * w_k * 1024 truncated, computed in single precision,
// with w = 0.299, 0.587, 0.114 for bytes 0, 1, 2 of a pixel.
extern const int (&gaRGB2Gray)[3][256];

// grey = (T[0][byte 0] + T[1][byte 1] + T[2][byte 2]) >> 10; white gives 254.
void RGB2Gray(uchar* gray, const int* pixels, int width, int height);
void RGBA2Gray(uchar* gray, const int* pixels, int width, int height);
// Hue of bytes 0, 1, 2 scaled to 0..254 (h * 42.5 truncated); ties count for
// the earlier byte; grey and black give 0.
uchar RGB2HueByte(uchar b0, uchar b1, uchar b2);
void RGBA2Hue(uchar* hue, const int* pixels, int width, int height);
// The same grey and hue of 3-byte pixels (bytes 0, 1, 2 as in a 4-byte one).
void RGB24ToGray(uchar* gray, const uchar* pixels, int width, int height);
void RGB24ToHue(uchar* hue, const uchar* pixels, int width, int height);
// The hue of 3-byte pixels whose bytes 0, 1, 2 are first multiplied by the
// gains (a white balance undone), each then read as the undone balance
// would have read it: at most 255, and 255 where it was (clipped). A pixel
// that may be grey gives 0: one level lies within every byte's range. A
// byte whose gain is not 1 ranges over half a level either way (times its
// gain) and `slack` times its value (the gain is known no better), and
// anything above 255 or below a byte of 0; a byte whose gain is 1 is what
// it is. With gains of 1, RGB24ToHue's hue.
void RGB24ToHueBalanced(uchar* hue, const uchar* pixels, int width, int height, const cv::Vec3f& gains,
                        float slack);
// Grey to 4-byte pixels (g, g, g, 0).
void Gray2RGB(const uchar* gray, int* pixels, int width, int height);
void Gray2RGBA(const uchar* gray, int* pixels, int width, int height);
// 3-byte to 4-byte pixels (in[2], in[1], in[0], 0).
void RGB2RGBA(uchar* dst, const uchar* src, int width, int height);

// YV12 (Y plane, then V, then U, each chroma plane (width * height) / 4) to
// 4-byte pixels (B, G, R, 0), 3-byte pixels (B, G, R) or grey, with BT.601
// coefficients. flip writes the rows bottom-up; the other flag has no effect.
// False, writing nothing, for null buffers or a width or height that is not
// positive and even (odd sizes do not split into whole chroma samples).
bool YV12_to_RGB32(const uchar* src, uchar* dst, int width, int height, bool unused, bool flip);
bool YV12_to_RGB24(const uchar* src, uchar* dst, int width, int height, bool unused, bool flip);
bool YV12_to_Gray(const uchar* src, uchar* dst, int width, int height, bool unused, bool flip);

// NV21 frames (8-bit, 1.5 x height rows: Y, then interleaved V and U) through
// OpenCV into rows / 1.5 x cols pixels: R, G, B, 255; R, G, B; or grey.
// False for a frame that is empty, not 8-bit single channel, or not of a
// height divisible by 3 and an even width.
bool yuv420sp2rgba(const cv::Mat& frame, uchar* dst);
bool yuv420sp2rgb(const cv::Mat& frame, uchar* dst);
bool yuv420sp2gray(const cv::Mat& frame, uchar* dst);

// A decoded video frame as an image of the view's size (RGB24 with gisColor,
// else GRAY8), the frame centred on black. Empty when the frame is larger than
// the view's image or cannot be converted.
cv::Mat avframe_to_cvmat(AVFrame* frame, CammerWidgetBase* view);

// --- Conversions kept for tools and experiments; the running system does not
// call them.

// dst[i] = src[3i], the first byte of each 3-byte pixel.
void Gray24To8(uchar* dst, const uchar* src, int width, int height);
// Splits 4-byte pixels into planes of bytes 0, 1 and 2, and joins them back
// (byte 3 = 0).
void ExtractRGBA(uchar* p0, uchar* p1, uchar* p2, const uchar* src, int width, int height);
void GenRGBA(const uchar* p0, const uchar* p1, const uchar* p2, uchar* dst, int width, int height);
// Bilinear demosaic of an 8-bit mosaic whose even rows hold green at even
// columns and colour A at odd ones, and whose odd rows hold colour B at even
// columns and green at odd ones, into (A, G, B, 0). A missing sample is the
// rounded mean of its nearest samples of that colour that lie in the image.
void Bayer2RGBA(const uchar* raw, uchar* dst, int width, int height);
// One border row of the demosaic from the row and its only neighbouring row.
// greenFirst: column 0 of the row is green; aRow: the row's other colour is A.
void BorderBayer2RGBA(const uchar* row, const uchar* neighbour, uchar* out, int width, int greenFirst, int aRow);
// Writes gaRGB2Gray as C source to "a.c" in the working folder.
bool GenRGB2Gray();
// out = f0 * 0.065 + f1 * 0.135 + f2 * 0.6 + f3 * 0.135 + f4 * 0.065 over the
// first five frames, which must agree in size and type.
bool TimeFilter(QList<cv::Mat> frames, cv::Mat& out);
// Offset of the first occurrence of the bytes 0x73 0x77 0x82 0x70 within the
// len bytes of buf, or -1.
int FindMagicNo(const char* buf, int len);
