/*
 * Produces a simulated camera's frames. configure picks a drawn mould plate, a test pattern, a
 * solid colour or a folder of pictures. render fills a caller's buffer for a frame number and
 * time, adding Gaussian grain when noise is set. Mould and folder pictures are built once per size
 * and channel count and cached; prepared hands out a pointer to them for copying, and redFirst
 * caches an RGB copy of each. All caches are guarded by cacheLock and dropped by configure.
 */
#include "simscene.h"
#include "imageread/imageread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sys/stat.h>

namespace sim {

namespace {

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder's picture as cv::imread reads it. The reader lives in a library
// of its own, loaded when a folder is first served: linked into the
// stand-ins, it and the hundred libraries it pulls in were loaded at every
// start of the panel, folder or not.
cv::Mat readPicture(const std::string& file, int flags)
{
    using Read = decltype(&mp_read_picture);
    // Resolved once, on the first call; if the library or the symbol is missing, every later read
    // returns an empty picture.
    static const Read read = []() -> Read {
        void* library = dlopen(MP_IMAGEREAD_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "camera stand-in: no picture reader: %s\n", dlerror());
            return nullptr;
        }
        return reinterpret_cast<Read>(dlsym(library, "mp_read_picture"));
    }();
    cv::Mat picture;
    if (read)
        read(file.c_str(), flags, &picture);
    return picture;
}

std::vector<std::string> pictureFiles(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            std::string lower = n;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            for (const char* ext : {".png", ".jpg", ".jpeg", ".bmp", ".pgm", ".ppm"}) {
                const size_t el = std::strlen(ext);
                // Extensions match without regard to case, and the name must be longer than its
                // extension, so a file named just ".png" is skipped.
                if (lower.size() > el && lower.compare(lower.size() - el, el, ext) == 0) {
                    names.push_back(dir + "/" + n);
                    break;
                }
            }
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The steel plate of a mould half: brushed texture, a grid of cavities with
// rounded corners, ejector pins and a few screw heads. Always the same for a
// given size, so that templates taken from it stay valid.
cv::Mat drawMould(int w, int h, bool partLeft)
{
    cv::RNG rng(20240611);
    cv::Mat noise(h, w, CV_8UC1);
    rng.fill(noise, cv::RNG::NORMAL, 128, 40);
    cv::Mat brushed;
    // A horizontal blur of w/40 pixels (32 at a width of 1280) streaks the noise into brushed
    // lines.
    cv::blur(noise, brushed, cv::Size(std::max(3, w / 40), 1));
    brushed += cv::Scalar(22);
    cv::Mat plate;
    cv::cvtColor(brushed, plate, cv::COLOR_GRAY2BGR);
    // Adds 8 to the blue byte of each BGR pixel, tinting the grey plate.
    plate.forEach<cv::Vec3b>([](cv::Vec3b& p, const int*) { p[0] = cv::saturate_cast<uchar>(p[0] + 8); });

    const int cols = 3, rows = 2;
    // Example 1280x1024: cw = 182, ch = 204 and r = 36, so the cavities start at x = 182, 546, 910
    // and y = 204, 612, with one cavity's width left between them.
    const int cw = w / (cols * 2 + 1), ch = h / (rows * 2 + 1);
    const int r = std::max(2, std::min(cw, ch) / 5);
    for (int i = 0; i < cols; ++i) {
        for (int j = 0; j < rows; ++j) {
            const cv::Rect cav((2 * i + 1) * cw, (2 * j + 1) * ch, cw, ch);
            // Rounded cavity: two rectangles and four corner circles.
            const cv::Scalar dark(55, 50, 48), rim(205, 200, 195);
            // The rim is the cavity grown by 2 pixels on each side, drawn as a 2-pixel outline.
            cv::rectangle(plate, cav + cv::Size(4, 4) - cv::Point(2, 2), rim, 2, cv::LINE_AA);
            cv::rectangle(plate, cv::Rect(cav.x + r, cav.y, cav.width - 2 * r, cav.height), dark, cv::FILLED);
            cv::rectangle(plate, cv::Rect(cav.x, cav.y + r, cav.width, cav.height - 2 * r), dark, cv::FILLED);
            for (const cv::Point& c : {cv::Point(cav.x + r, cav.y + r), cv::Point(cav.br().x - r, cav.y + r),
                                       cv::Point(cav.x + r, cav.br().y - r), cv::Point(cav.br().x - r, cav.br().y - r)})
                cv::circle(plate, c, r, dark, cv::FILLED, cv::LINE_AA);
            // Ejector pins at the cavity floor.
            const int pin = std::max(2, r / 2);
            cv::circle(plate, cav.tl() + cv::Point(cav.width / 3, cav.height / 2), pin, cv::Scalar(120, 118, 115), cv::FILLED, cv::LINE_AA);
            cv::circle(plate, cav.tl() + cv::Point(2 * cav.width / 3, cav.height / 2), pin, cv::Scalar(120, 118, 115), cv::FILLED, cv::LINE_AA);
            // The stuck part is drawn only in the middle cavity of the top row.
            if (partLeft && i == 1 && j == 0) {
                // A moulded part stuck in the cavity: bright plastic with a rib.
                const cv::Rect part(cav.x + cw / 8, cav.y + ch / 8, cw * 3 / 4, ch * 3 / 4);
                cv::rectangle(plate, part, cv::Scalar(40, 170, 235), cv::FILLED, cv::LINE_AA);
                cv::line(plate, cv::Point(part.x, part.y + part.height / 2),
                         cv::Point(part.br().x, part.y + part.height / 2), cv::Scalar(20, 120, 190), std::max(1, r / 3), cv::LINE_AA);
            }
        }
    }
    // Screw heads along the border.
    for (int k = 0; k < 4; ++k) {
        // k picks the corner: odd k is on the right and k of 2 or more is at the bottom, each w/16
        // and h/16 from the edges.
        const cv::Point c(k % 2 ? w - w / 16 : w / 16, k / 2 ? h - h / 16 : h / 16);
        cv::circle(plate, c, std::max(3, w / 80), cv::Scalar(90, 90, 92), cv::FILLED, cv::LINE_AA);
        cv::circle(plate, c, std::max(1, w / 200), cv::Scalar(30, 30, 30), cv::FILLED, cv::LINE_AA);
    }
    return plate;
}

} // namespace

bool ImageSource::configure(const std::string& sourceText, int width, int height, double holdSeconds)
{
    // Holding the lock while the caches are dropped keeps a render from copying a picture that is
    // being released.
    std::lock_guard<std::mutex> g(cacheLock);
    // Sizes below 2 are raised to 2, and a hold of zero or less becomes one second.
    w = std::max(2, width);
    h = std::max(2, height);
    hold = holdSeconds > 0 ? holdSeconds : 1.0;
    for (auto& pair : scenes)
        for (auto& m : pair)
            m.release();
    pictures[0].clear();
    pictures[1].clear();
    swapped.clear();
    files.clear();
    // Starts as the mould, which is also what stays when the text is not understood and false is
    // returned.
    kind = Mould;
    if (sourceText.empty() || sourceText == "mould")
        return true;
    if (sourceText == "pattern") {
        kind = Pattern;
        return true;
    }
    if (sourceText.rfind("solid:", 0) == 0) {
        const std::vector<std::string> v = split(sourceText.substr(6), ':');
        // Example: "solid:200" gives 200 in all three bytes and "solid:10:20:30" gives 10, 20, 30;
        // two parts fall through to the folder check.
        if (v.size() == 1 || v.size() == 3) {
            for (size_t i = 0; i < 3; ++i)
                solid[i] = static_cast<unsigned char>(std::atoi(v[v.size() == 1 ? 0 : i].c_str()));
            kind = Solid;
            return true;
        }
    }
    // Anything else is taken as a folder, with or without a "dir:" prefix.
    const std::string dir = sourceText.rfind("dir:", 0) == 0 ? sourceText.substr(4) : sourceText;
    if (isDirectory(dir)) {
        files = pictureFiles(dir);
        if (!files.empty()) {
            kind = Folder;
            return true;
        }
        std::fprintf(stderr, "camera stand-in: no pictures in %s, showing the mould\n", dir.c_str());
        return false;
    }
    std::fprintf(stderr, "camera stand-in: unknown source \"%s\", showing the mould\n", sourceText.c_str());
    return false;
}

const cv::Mat& ImageSource::mouldScene(bool defect, int channels)
{
    // Cached per defect state and per grey or colour; callers already hold cacheLock.
    cv::Mat& m = scenes[defect][channels == 3];
    if (m.empty()) {
        cv::Mat colour = drawMould(w, h, defect);
        if (channels == 3)
            m = colour;
        else
            cv::cvtColor(colour, m, cv::COLOR_BGR2GRAY);
    }
    return m;
}

const cv::Mat& ImageSource::folderImage(size_t i, int channels)
{
    std::vector<cv::Mat>& cache = pictures[channels == 3];
    // Sized to the file list on first use after configure cleared it; each entry is read when it
    // is first shown.
    if (cache.empty())
        cache.resize(files.size());
    cv::Mat& m = cache[i];
    if (m.empty()) {
        cv::Mat img = readPicture(files[i], channels == 3 ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
        if (img.empty()) {
            std::fprintf(stderr, "camera stand-in: cannot read %s\n", files[i].c_str());
            // An unreadable file becomes a black frame of the camera's size, which is cached, so
            // frames keep coming.
            img = cv::Mat(h, w, channels == 3 ? CV_8UC3 : CV_8UC1, cv::Scalar::all(0));
        }
        // Pictures of another size are scaled to the sensor size with area averaging.
        if (img.cols != w || img.rows != h)
            cv::resize(img, m, cv::Size(w, h), 0, 0, cv::INTER_AREA);
        else
            m = img;
    }
    return m;
}

void ImageSource::addNoise(long n, int channels, unsigned char* out)
{
    // Drawing fresh Gaussian values for every pixel of every frame cost a
    // core for a few large cameras, starving the panel they stand in for.
    // The values are drawn once into a field, and each row of a frame adds
    // the part of it at an offset drawn from the frame and row numbers:
    // every frame and row still gets noise of its own.
    const size_t rowBytes = size_t(w) * size_t(channels);
    // One field for grey and colour frames alike.
    const size_t fieldSize = std::max<size_t>(size_t(1) << 20, 12 * size_t(w));
    {
        std::lock_guard<std::mutex> g(cacheLock);
        // The field is at least 1 MiB and four colour rows (12w bytes against 3w per row), so
        // every row has room. It is drawn again only when its size or the noise level changes, and
        // the fixed seed makes it the same each time.
        if (grain.size() != fieldSize || grainSigma != noise) {
            cv::Mat values(1, int(fieldSize), CV_8SC1);
            cv::RNG rng(0x5e75ULL);
            rng.fill(values, cv::RNG::NORMAL, 0, noise);
            grain.assign(values.ptr<signed char>(), values.ptr<signed char>() + fieldSize);
            grainSigma = noise;
        }
    }
    // Example: width 1280 in colour gives 3840-byte rows and 1,048,576 - 3840 + 1 = 1,044,737
    // possible offsets.
    const size_t offsets = fieldSize - rowBytes + 1;
    for (int y = 0; y < h; ++y) {
        // The frame and row numbers are mixed so that neighbouring rows and frames land on
        // unrelated offsets.
        uint64_t k = uint64_t(n) * 0x9E3779B97F4A7C15ULL + uint64_t(y) + 1;
        k = (k ^ (k >> 30)) * 0xBF58476D1CE4E5B9ULL;
        k = (k ^ (k >> 27)) * 0x94D049BB133111EBULL;
        k ^= k >> 31;
        const signed char* add = grain.data() + k % offsets;
        unsigned char* row = out + size_t(y) * rowBytes;
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = static_cast<unsigned char>(std::clamp(int(row[i]) + int(add[i]), 0, 255));
    }
}

void ImageSource::render(long n, double t, double scheduled, int channels, unsigned char* out)
{
    renderExact(n, t, scheduled, channels, out);
    if (noise > 0)
        addNoise(n, channels, out);
}

const cv::Mat* ImageSource::preparedPicture(double t, double scheduled, int channels)
{
    switch (kind) {
    case Folder:
        // Example: hold 1.0 and three files at t = 7.4 show file 7 % 3 = 1, the second.
        return &folderImage(static_cast<size_t>(t / hold) % files.size(), channels);
    case Mould:
        // A forced value of 0 or 1 overrides the defect schedule, which is read at the scheduled
        // time rather than at t.
        return &mouldScene(forced >= 0 ? forced == 1 : defects.active(scheduled), channels);
    default:
        return nullptr;
    }
}

const unsigned char* ImageSource::prepared(double t, double scheduled, int channels)
{
    // With noise every frame differs, so there is no shared picture to hand out.
    if (noise > 0)
        return nullptr;
    std::lock_guard<std::mutex> g(cacheLock);
    const cv::Mat* m = preparedPicture(t, scheduled, channels);
    // The pointer points into the cache and stays valid until configure releases it.
    return m ? m->data : nullptr;
}

const unsigned char* ImageSource::redFirst(const unsigned char* prepared)
{
    std::lock_guard<std::mutex> g(cacheLock);
    // Keyed by the prepared picture's address, so each colour picture is converted once; prepared
    // must point to a w x h three-channel picture.
    auto it = swapped.find(prepared);
    if (it == swapped.end()) {
        const cv::Mat bgr(h, w, CV_8UC3, const_cast<unsigned char*>(prepared));
        cv::Mat rgb;
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
        it = swapped.emplace(prepared, rgb).first;
    }
    return it->second.data;
}

void ImageSource::renderExact(long n, double t, double scheduled, int channels, unsigned char* out)
{
    const size_t bytes = size_t(w) * h * channels;
    switch (kind) {
    case Pattern:
        for (int y = 0; y < h; ++y) {
            unsigned char* row = out + size_t(y) * w * channels;
            for (int x = 0; x < w; ++x) {
                if (channels == 3) {
                    // Values wrap at 256, so x = 300 gives 44.
                    row[3 * x] = static_cast<unsigned char>(x);
                    row[3 * x + 1] = static_cast<unsigned char>(y);
                    row[3 * x + 2] = static_cast<unsigned char>(n);
                } else {
                    row[x] = static_cast<unsigned char>(x + y + n);
                }
            }
        }
        return;
    case Solid:
        if (channels == 1) {
            // A grey frame uses only the first of the three solid bytes.
            std::memset(out, solid[0], bytes);
        } else {
            for (size_t i = 0; i < bytes; i += 3)
                std::memcpy(out + i, solid, 3);
        }
        return;
    case Folder:
    case Mould: {
        std::lock_guard<std::mutex> g(cacheLock);
        // Copied under the lock, so configure cannot release the picture in the middle of the
        // copy.
        std::memcpy(out, preparedPicture(t, scheduled, channels)->data, bytes);
        return;
    }
    }
}

} // namespace sim
