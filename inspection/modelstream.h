#pragma once
// The values trained models are made of, written to and read from a
// QDataStream in a fixed byte order. Reading refuses what cannot have been
// written (an unknown matrix type, a size beyond any frame, a count beyond
// what is left of the stream) and sets the stream's status then, so that a
// damaged store never allocates wildly or yields a half-read model that is
// taken for a good one.
#include <QDataStream>

#include <opencv2/core.hpp>

#include <vector>

namespace ModelStream {

void put(QDataStream& s, const cv::Mat& m);
void get(QDataStream& s, cv::Mat& m);
void put(QDataStream& s, const cv::Rect& r);
void get(QDataStream& s, cv::Rect& r);
void put(QDataStream& s, const cv::Size& z);
void get(QDataStream& s, cv::Size& z);
void put(QDataStream& s, const cv::Point& p);
void get(QDataStream& s, cv::Point& p);
void put(QDataStream& s, const cv::Point2f& p);
void get(QDataStream& s, cv::Point2f& p);
void put(QDataStream& s, const cv::KeyPoint& k);
void get(QDataStream& s, cv::KeyPoint& k);

inline void put(QDataStream& s, int v) { s << qint32(v); }
inline void get(QDataStream& s, int& v)
{
    qint32 x = 0;
    s >> x;
    v = x;
}
inline void put(QDataStream& s, bool v) { s << v; }
inline void get(QDataStream& s, bool& v) { s >> v; }
// Floating-point values go as doubles: a float survives the round trip exactly.
inline void put(QDataStream& s, double v) { s << v; }
inline void get(QDataStream& s, double& v) { s >> v; }
inline void put(QDataStream& s, float v) { s << double(v); }
inline void get(QDataStream& s, float& v)
{
    double x = 0;
    s >> x;
    v = float(x);
}

// A count read from the stream, refused (stream status set, 0 returned) when
// more elements than `most` are claimed.
int getCount(QDataStream& s, int most);

template <typename T>
void put(QDataStream& s, const std::vector<T>& v)
{
    s << qint32(v.size());
    for (const T& x : v)
        put(s, x);
}

template <typename T>
void get(QDataStream& s, std::vector<T>& v)
{
    const int n = getCount(s, 1 << 24);
    v.assign(size_t(n), T());
    for (T& x : v) {
        get(s, x);
        if (s.status() != QDataStream::Ok) {
            v.clear();
            return;
        }
    }
}

} // namespace ModelStream
