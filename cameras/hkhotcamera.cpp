/*
 * Drives a thermal network camera through the vendor SDK. CameraOpen takes an SDK reference, logs
 * in, reads the stream's resolution code to size the buffers, and then sets the thermometry mode,
 * the basic thermometry parameters and the focus mode. CameraStart opens live view:
 * RealDataCallBack feeds the stream into a decoder port, DisplayCBFunEx copies each decoded YV12
 * frame into rawBuffer under the lock, and convertOnce turns it into RGB or grey in frameBuffer
 * and announces it. SetROI writes temperature regions as rules of preset 1, GetParams reads back a
 * rule's average temperature, and CameraStop and CameraClose undo the open in reverse order.
 */
#include "hkhotcamera.h"

#include "cammersingleton.h"
#include "conversions.h"
#include "hkhotcamerathread.h"
#include "hkhotenum.h"
#include "hkrecord.h"
#include "hksdk.h"
#include "wizardpara.h"

#include <QDebug>
#include <QJsonObject>
#include <QMutexLocker>
#include <QThread>
#include <cmath>
#include <cstring>

namespace {

const char* const kIID = "HKHotCamera_IID";
// Size of the buffer handed to the device-ability query.
constexpr int kAbilityBytes = 1048576;
constexpr int kStatusBytes = 8192;
// Pool size given to PlayM4_OpenStream for the real-time stream.
constexpr unsigned int kStreamPoolBytes = 46086480;
// roiFunc value that marks a region as a temperature region for SetROI.
constexpr int kTemperatureFunc = 9;
// The frame size until the camera reports its resolution code, and for a code it does not know.
constexpr int kDefaultWidth = 384, kDefaultHeight = 288;

} // namespace

HKHotCamera::HKHotCamera()
    : BufferedCamera(kDefaultWidth, kDefaultHeight)
{
}

HKHotCamera::HKHotCamera(const cameraInfo& info)
    : BufferedCamera(info, kDefaultWidth, kDefaultHeight)
{
    // qstrncpy truncates an over-long IP to fit address and always terminates it.
    qstrncpy(address, info.ip, sizeof address);
}

HKHotCamera::~HKHotCamera()
{
    // Objects live for the whole run; only tests end them.
    if (user >= 0 || convertThread)
        CameraClose();
    for (; enumerationRefs > 0; --enumerationRefs)
        HkSdkRelease();
}

QList<cameraInfo> HKHotCamera::enumerate()
{
    QList<cameraInfo> list;
    int found = 0;
    // enumerationRefs grows only when the enumeration succeeded and found a camera, so the
    // destructor releases exactly that many times.
    if (HotHikCameraEnumDevice(list, found) && found > 0)
        ++enumerationRefs; // the cameras found use the SDK the enumeration started
    return list;
}

QList<cameraInfo> HKHotCamera::FindCameras()
{
    const QList<cameraInfo> list = enumerate();
    // SDK logging is switched on only here, after enumerating; findCamerasCount enumerates without
    // it.
    NET_DVR_SetLogToFile(3, "./sdkLog1", 0);
    NET_DVR_SetLogPrint(1);
    return list;
}

int HKHotCamera::findCamerasCount(bool)
{
    return enumerate().size();
}

CameraInterface* HKHotCamera::CreateNewCamera(cameraInfo info)
{
    return new HKHotCamera(info);
}

QString HKHotCamera::getIID()
{
    return QString::fromLatin1(kIID);
}

bool HKHotCamera::CameraOpen()
{
    if (!lock)
        return false; // a prototype has no camera
    // Reopening closes first, which also gives back this camera's SDK reference, so references
    // never pile up.
    if (user >= 0)
        CameraClose();
    // Each open camera holds the SDK, so that no other camera's failure can
    // clean it up underneath this one.
    if (!HkSdkAcquire())
        return false;
    // Set before login so the failure path and CameraClose know a release is owed.
    sdkHeld = true;
    // Connect wait 2000 ms with one try; reconnect attempts every 10000 ms.
    NET_DVR_SetConnectTime(2000, 1);
    NET_DVR_SetReconnect(10000, 1);
    HkDeviceRecord device;
    user = HkLogin(address, device);
    // On failed login the reference is returned at once and user stays negative, so CameraStart
    // refuses to run.
    if (user < 0) {
        qWarning("Login DVR failed ... LastError[%d]\n", int(NET_DVR_GetLastError()));
        sdkHeld = false;
        HkSdkRelease();
        return false;
    }
    QByteArray ability(kAbilityBytes, '\0');
    NET_DVR_GetDeviceAbility(user, 1, nullptr, 0, ability.data(), kAbilityBytes);

    channel = 1;
    // Preview request is zeroed, then channel 1 and stream 0 are written; CameraStart uses it for
    // live view.
    std::memset(&preview, 0, sizeof preview);
    hkPut<qint32>(preview.bytes, HK_PREVIEW_CHANNEL, 1);
    hkPut<qint32>(preview.bytes, HK_PREVIEW_STREAM, 0);

    unsigned char condition[HK_STREAM_COND_SIZE] = {};
    unsigned char result[HK_STREAM_RESULT_SIZE] = {};
    unsigned char status[kStatusBytes] = {};
    // The condition block starts with its own size.
    hkPut<qint32>(condition, 0, HK_STREAM_COND_SIZE);
    hkPut<qint32>(condition, 4, 72);
    hkPut<qint32>(condition, HK_STREAM_COND_CHANNEL, channel);
    NET_DVR_GetDeviceConfig(user, HK_CMD_GET_STREAM_CONFIG, 1, condition, HK_STREAM_COND_SIZE, status, result, HK_STREAM_RESULT_SIZE);
    const int wide = hkGet<qint32>(result, HK_STREAM_RESULT_CODE_INT);
    // The code is taken as a whole int only above 254; otherwise the single byte at
    // HK_STREAM_RESULT_CODE_BYTE counts, e.g. an int of 300 gives code 300, an int of 5 gives
    // whatever that byte holds.
    const int code = wide > 254 ? wide : result[HK_STREAM_RESULT_CODE_BYTE];

    // The convert thread object is made once and reused across reopenings.
    if (!convertThread)
        convertThread = new HKHotCameraThread(this);
    initHikHotResolutionMap();
    width = kDefaultWidth;
    height = kDefaultHeight;
    // An unknown code keeps 384 x 288 and is logged.
    if (gResolutionMap.contains(code)) {
        width = gResolutionMap.value(code).first;
        height = gResolutionMap.value(code).second;
    } else {
        qWarning() << "thermal camera" << address << "reports resolution code" << code << "; taking 384 x 288";
    }
    // initImage allocates from pixelCount and frameBytes, so it must run after the new width and
    // height are set and sizeFrames has run.
    sizeFrames();
    initImage();
    // Their results are only logged; the open succeeds even when both fail.
    HK_DVR_STDMode();
    HK_DVR_STDConfig();
    return true;
}

void HKHotCamera::initImage()
{
    QMutexLocker g(lock);
    // rawBuffer gets 4 bytes per pixel, more than the 1.5 that DisplayCBFunEx copies: at 384 x 288
    // that is 442368 bytes for a 165888-byte frame.
    rawBuffer.assign(size_t(pixelCount) * 4, 0);
    frameBuffer.assign(size_t(frameBytes), 0);
    statusBuffer.assign(kStatusBytes, 0);
    // Clearing both flags keeps a frame of the old size from being converted into the new buffers.
    rawReady = false;
    newFrame = false;
}

bool HKHotCamera::HK_DVR_STDMode()
{
    unsigned char mode[HK_MODE_SIZE] = {};
    hkPut<qint32>(mode, 0, HK_MODE_SIZE);
    mode[HK_MODE_MODE] = 1;
    qint32 chan = channel;
    // Sets mode byte 1 and reads it back; true only when both calls succeed, and the value read is
    // only logged.
    if (!NET_DVR_SetSTDConfig(user, HK_CMD_SET_THERMOMETRY_MODE,
                              stdDescriptor(&chan, sizeof chan, mode, nullptr, HK_MODE_SIZE))) {
        qDebug() << "thermometry mode not set, error" << NET_DVR_GetLastError();
        return false;
    }
    std::memset(mode, 0, sizeof mode);
    if (NET_DVR_GetSTDConfig(user, HK_CMD_GET_THERMOMETRY_MODE,
                             stdDescriptor(&chan, sizeof chan, nullptr, mode, HK_MODE_SIZE))) {
        qInfo() << "测温模式配置Get is successful!" << mode[HK_MODE_MODE];
        return true;
    }
    qInfo() << "测温模式配置Get failed, error code:" << NET_DVR_GetLastError();
    return false;
}

bool HKHotCamera::HK_DVR_STDConfig()
{
    unsigned char basic[HK_BASIC_SIZE] = {};
    qint32 chan = channel;
    // Read first so fields not written below keep the camera's values; on a failed read the block
    // stays zeroed and is still written.
    if (NET_DVR_GetSTDConfig(user, HK_CMD_GET_THERMOMETRY_BASIC,
                             stdDescriptor(&chan, sizeof chan, nullptr, basic, HK_BASIC_SIZE)))
        qInfo("测温基本参数配置 get is successful!");
    else
        qInfo("测温基本参数配置 get failed, error code: %d\n", int(NET_DVR_GetLastError()));
    // The size field is rewritten because a failed read leaves it zero.
    hkPut<qint32>(basic, 0, HK_BASIC_SIZE);
    basic[4] = 1;  // thermometry on
    basic[5] = 1;  // temperatures in the stream
    basic[7] = 1;  // thermometry range
    basic[8] = 0;  // degrees Celsius
    basic[11] = 0; // no temperature strip
    hkPut<float>(basic, 12, 0.2f); // emissivity
    basic[16] = 2; // distance unit
    hkPut<qint32>(basic, 40, 28);   // ambient temperature
    basic[49] = 1;                  // reflected temperature in use
    hkPut<quint16>(basic, 50, 1);   // distance
    hkPut<float>(basic, 52, 26.0f); // reflected temperature
    basic[72] = basic[73] = basic[74] = basic[75] = 1; // show max, min, average, text position
    basic[84] = 255;                // emissivity mode
    // Written without a status buffer (withStatus false); only this result is returned by the
    // method.
    const bool set = NET_DVR_SetSTDConfig(user, HK_CMD_SET_THERMOMETRY_BASIC,
                                          stdDescriptor(&chan, sizeof chan, basic, nullptr, HK_BASIC_SIZE, false));
    if (set)
        qInfo("测温基本参数配置set is successful!");
    else
        qInfo("测温基本参数配置set failed, error code: %d\n", int(NET_DVR_GetLastError()));

    unsigned char focus[HK_FOCUS_SIZE] = {};
    unsigned int returned = 0;
    // Focus block is read, its mode changed and written back with the size the block states;
    // neither result is checked.
    NET_DVR_GetDVRConfig(user, HK_CMD_GET_FOCUS_MODE, channel, focus, HK_FOCUS_SIZE, &returned);
    hkPut<qint32>(focus, 0, HK_FOCUS_SIZE);
    hkPut<quint16>(focus, HK_FOCUS_MODE, 2); // semi-automatic focus
    NET_DVR_SetDVRConfig(user, HK_CMD_SET_FOCUS_MODE, channel, focus, hkGet<quint32>(focus, 0));
    return set;
}

bool HKHotCamera::CameraStart()
{
    if (user < 0 || !convertThread)
        return false;
    // Needs a logged-in camera and the thread made in CameraOpen.
    const int handle = NET_DVR_RealPlay_V40(user, &preview, nullptr, nullptr);
    if (handle < 0)
        return false;
    // Stored before the callback is set, so stopStream can end this live view when setting the
    // callback fails.
    realHandle = handle;
    // this travels as the user pointer and RealDataCallBack casts it back.
    if (!NET_DVR_SetRealDataCallBackEx(handle, &HKHotCamera::RealDataCallBack, this)) {
        stopStream();
        return false;
    }
    startThread(convertThread);
    return true;
}

void HKHotCamera::stopStream()
{
    // The live view ends first, so no stream data reaches the port afterwards.
    const int handle = realHandle.exchange(-1);
    if (handle >= 0)
        NET_DVR_StopRealPlay(handle);
    // port becomes -1 again, so the next stream header opens a fresh decoder port.
    const int p = port.exchange(-1);
    if (p >= 0) {
        PlayM4_Stop(p);
        PlayM4_CloseStream(p);
        PlayM4_FreePort(p);
    }
}

void HKHotCamera::CameraStop()
{
    stopStream();
    runFlag = false;
}

void HKHotCamera::CameraClose()
{
    stopStream();
    runFlag = false;
    if (user >= 0)
        NET_DVR_Logout(user);
    // Any negative user counts as not logged in; the checks test user < 0.
    user = -2;
    if (sdkHeld) {
        sdkHeld = false;
        HkSdkRelease();
    }
    endThread(convertThread);
}

// Does not reconnect: it only clears the no-frame count while frames have been arriving, and
// returns alive.
bool HKHotCamera::CameraRestart()
{
    if (alive)
        noFrameChecks = 0;
    return alive;
}

bool HKHotCamera::isCameraConnect()
{
    // Asked after each second without frames; the third such second in a row
    // (every frame clears the count) makes the camera lost.
    if (++noFrameChecks > 2) {
        alive = false;
        return false;
    }
    return alive;
}

void HKHotCamera::RealDataCallBack(int, unsigned int dataType, unsigned char* buffer, unsigned int size, void* user)
{
    auto* camera = static_cast<HKHotCamera*>(user);
    if (!camera)
        return;
    // Only the first header opens a decoder port; while one is open, later headers are ignored and
    // decoding continues.
    if (dataType == HK_STREAM_HEADER) {
        if (camera->port >= 0)
            return; // the stream resumed: the open port goes on decoding
        int p = -1;
        if (!PlayM4_GetPort(&p))
            return;
        // The port is stored before the size check, so even an empty header claims it; stopStream
        // frees it.
        camera->port = p;
        if (size == 0)
            return;
        // On any failed step the port stays assigned and data packets are still fed to it.
        if (!PlayM4_SetStreamOpenMode(p, PLAYM4_STREAM_REALTIME) || !PlayM4_OpenStream(p, buffer, size, kStreamPoolBytes)
            || !PlayM4_SetDisplayCallBackEx(p, &HKHotCamera::DisplayCBFunEx, camera) || !PlayM4_SetDisplayBuf(p, 1))
            return;
        if (!PlayM4_Play(p, nullptr))
            qInfo() << "thermal camera playback failed, error" << PlayM4_GetLastError(p);
    } else if (dataType == HK_STREAM_DATA) {
        const int p = camera->port;
        if (size == 0 || p == -1)
            return;
        // When the decoder's buffer is full, the packet is not taken and the SDK's callback thread
        // pauses 2 s.
        if (!PlayM4_InputData(p, buffer, size) && PlayM4_GetLastError(p) == PLAYM4_BUF_OVER)
            QThread::msleep(2000);
    }
}

void HKHotCamera::DisplayCBFunEx(DISPLAY_INFO* info)
{
    auto* camera = info ? static_cast<HKHotCamera*>(info->user) : nullptr;
    if (!camera || !camera->lock || !info->buffer)
        return;
    QMutexLocker g(camera->lock);
    // Only a frame of the size the camera was opened at fits the buffers.
    const qint64 expected = qint64(camera->pixelCount) * 3 / 2;
    if (info->length != expected || (info->width && info->width != camera->width)
        || (info->height && info->height != camera->height) || size_t(expected) > camera->rawBuffer.size()) {
        // sizeWarned makes the warning appear once per camera, however many frames are dropped.
        if (!camera->sizeWarned.exchange(true))
            qWarning() << "thermal camera" << camera->address << "sent a frame of" << info->width << "x" << info->height
                       << "(" << info->length << "bytes ) instead of" << camera->width << "x" << camera->height
                       << "; such frames are dropped";
        return;
    }
    // A frame arriving before convertOnce ran overwrites the previous one; only the latest is
    // converted.
    std::memcpy(camera->rawBuffer.data(), info->buffer, size_t(expected));
    camera->rawTakenAt = frameClockMs();
    camera->rawReady = true;
}

void HKHotCamera::convertOnce()
{
    // Checked before taking the lock, so a call with nothing new returns without waiting.
    if (!rawReady)
        return;
    QMutexLocker g(lock);
    if (isColor)
        YV12_to_RGB24(rawBuffer.data(), frameBuffer.data(), width, height, false, false);
    else
        YV12_to_Gray(rawBuffer.data(), frameBuffer.data(), width, height, false, false);
    ++frameCounter;
    rawReady = false;
    // frameArrived is emitted only when newFrame goes from false to true, so repeated conversions
    // before the frame is taken announce it once.
    const bool announce = !newFrame;
    newFrame = true;
    frameTakenAt = rawTakenAt;
    alive = true;
    noFrameChecks = 0;
    // Unlocked before emitting so receivers connected directly do not run while the frame lock is
    // held.
    g.unlock();
    if (announce)
        emit frameArrived();
}

HkStdConfig* HKHotCamera::stdDescriptor(void* condition, unsigned int conditionSize, void* input, void* output,
                                        unsigned int size, bool withStatus)
{
    // All calls share the one member stdConfig, so a returned pointer is valid only until the next
    // call; a null input or output gets size 0.
    std::memset(&stdConfig, 0, sizeof stdConfig);
    stdConfig.condition = condition;
    stdConfig.conditionSize = conditionSize;
    stdConfig.input = input;
    stdConfig.inputSize = input ? size : 0;
    stdConfig.output = output;
    stdConfig.outputSize = output ? size : 0;
    if (withStatus) {
        stdConfig.status = statusBuffer.data();
        stdConfig.statusSize = kStatusBytes;
    }
    return &stdConfig;
}

void HKHotCamera::applyImageByte(int offset, int value)
{
    // Read-modify-write: one byte of the image block changes, the apply flag is set, and the block
    // is written back with the size its first field states.
    unsigned char block[HK_IMAGE_SIZE] = {};
    unsigned int returned = 0;
    NET_DVR_GetDVRConfig(user, HK_CMD_GET_IMAGE, channel, block, HK_IMAGE_SIZE, &returned);
    block[offset] = static_cast<unsigned char>(value);
    block[HK_IMAGE_APPLY] = 1;
    NET_DVR_SetDVRConfig(user, HK_CMD_SET_IMAGE, channel, block, hkGet<quint32>(block, 0));
}

void HKHotCamera::SetContrast(int value)
{
    applyImageByte(HK_IMAGE_CONTRAST, value);
}

void HKHotCamera::SetSharp(int value)
{
    applyImageByte(HK_IMAGE_SHARPNESS, value);
}

QJsonObject HKHotCamera::setOnceExposeTime(bool)
{
    NET_DVR_FocusOnePush(user, channel);
    return QJsonObject();
}

// Rules are numbered from 1, kRulesPerStage per stage: stage 1, region 2 gives kRulesPerStage + 3.
// 0 means out of range.
int HKHotCamera::ruleNumber(int g, int j)
{
    if (g < 0 || g >= kRuleStages || j < 0 || j >= kRulesPerStage)
        return 0;
    return kRulesPerStage * g + j + 1;
}

void HKHotCamera::SetParams(QVariant value, INTERFACE_SET_PARAMS kind)
{
    // The metatype is registered once, on the first call.
    static const int registered = qRegisterMetaType<CammerSingleton*>("CammerSingleton *");
    Q_UNUSED(registered);
    if (kind != INTERFACE_SET_ROI || !value.canConvert<CammerSingleton*>())
        return;
    if (CammerSingleton* store = value.value<CammerSingleton*>())
        SetROI(store);
}

void HKHotCamera::GetParams(QVariant in, QVariant& out, INTERFACE_GET_PARAMS kind)
{
    if (kind != INTERFACE_GET_TEMPERATURE)
        return;
    QJsonObject request;
    // Accepts a variant map or a JSON object; a missing "detect" or "funcNO" reads as 0, which
    // asks rule 1.
    if (in.type() == QVariant::Map)
        request = QJsonObject::fromVariantMap(in.toMap());
    else if (in.canConvert<QJsonObject>())
        request = in.toJsonObject();
    else
        return;
    const int g = request.value("detect").toInt();
    const int j = request.value("funcNO").toInt();
    const int rule = ruleNumber(g, j);
    if (!rule) {
        // The region has no rule on the camera: asking some number would read
        // another region's temperature.
        qWarning() << "thermal camera" << address << "measures no region" << j << "of stage" << g;
        return;
    }
    bool ok = false;
    const int value = GetTemperature(rule, &ok);
    // out is left untouched when the reading fails.
    if (ok)
        out = value;
}

bool HKHotCamera::SetROI(CammerSingleton* store)
{
    if (!store || user < 0)
        return false;
    // Preset 1 of the current channel is read whole, the temperature rules edited in it, and the
    // whole block written back.
    std::vector<unsigned char> block(HK_PRESET_SIZE, 0);
    unsigned char condition[HK_PRESET_COND_SIZE] = {};
    hkPut<qint32>(condition, 0, HK_PRESET_COND_SIZE);
    hkPut<qint32>(condition, HK_PRESET_COND_CHANNEL, channel);
    hkPut<quint16>(condition, HK_PRESET_COND_PRESET, 1);
    hkPut<qint32>(block.data(), 0, HK_PRESET_SIZE);
    hkPut<quint16>(block.data(), HK_PRESET_PRESET, 1);
    if (!NET_DVR_GetSTDConfig(user, HK_CMD_GET_PRESET,
                              stdDescriptor(condition, HK_PRESET_COND_SIZE, nullptr, block.data(), HK_PRESET_SIZE))) {
        // Writing rules onto an empty block would wipe the camera's other rules.
        qWarning() << "thermal camera" << address << "preset not read, error" << NET_DVR_GetLastError()
                   << "; its rules are left as they are";
        return false;
    }
    qDebug() << "thermal camera" << address << "preset read";

    // Distance comes from the wizard settings for this camera's index (0 to 7), else 0.
    const int distance = (gpWPara && index >= 0 && index < 8) ? gpWPara->distance[index] : 0;
    for (int g = 0; g < kRuleStages; ++g) {
        // roiNum is clamped to 0..kRegionsPerStage. Only rectangles with the temperature function
        // are written; other rule slots keep what the camera returned.
        const int count = qBound(0, store->roiNum[g], kRegionsPerStage);
        for (int j = 0; j < count; ++j) {
            if (store->roiFunc[g][j] != kTemperatureFunc || store->roiShape[g][j] != kShapeRect)
                continue;
            const int rule = ruleNumber(g, j);
            if (!rule) {
                qWarning() << "thermal camera" << address << ": temperature region" << j << "of stage" << g
                           << "gets no rule (only regions 0 to" << kRulesPerStage - 1 << ")";
                continue;
            }
            // Rule n sits at HK_PRESET_RULES + (n - 1) * HK_RULE_SIZE and is cleared before being
            // filled.
            unsigned char* r = block.data() + HK_PRESET_RULES + (rule - 1) * HK_RULE_SIZE;
            std::memset(r, 0, HK_RULE_SIZE);
            r[HK_RULE_ENABLED] = 1;
            r[HK_RULE_NUMBER] = static_cast<unsigned char>(rule);
            hkPut<quint16>(r, HK_RULE_DISTANCE, static_cast<quint16>(distance));
            // Emissivity is the low byte of roiPara3 over 100 (95 gives 0.95); the reflected
            // temperature is bits 8 to 15 of roiPara2 (0x1A00 gives 26).
            hkPut<float>(r, HK_RULE_EMISSIVITY, float((store->roiPara3[g][j] & 0xFF) / 100.0));
            r[HK_RULE_DISTANCE_UNIT] = 2;
            r[HK_RULE_REFLECTIVE_ON] = 1;
            hkPut<float>(r, HK_RULE_REFLECTIVE, float((store->roiPara2[g][j] >> 8) & 0xFF));
            // The rule name is the region index as text, cut to HK_RULE_NAME_SIZE.
            qstrncpy(reinterpret_cast<char*>(r) + HK_RULE_NAME, QByteArray::number(j).constData(), HK_RULE_NAME_SIZE);
            r[HK_RULE_KIND] = static_cast<unsigned char>(g);
            const QRect rect = store->RegionImageRect(g, j);
            const int x1 = rect.left(), y1 = rect.top(), x2 = rect.right(), y2 = rect.bottom();
            // Coordinates are fractions of the frame size: on a 384-wide frame, x1 96 and x2 193
            // give centre (96 + 193) / 2 = 144 in integers, then 0.375.
            const float w = float(width), h = float(height);
            // Stage 0 regions become a point at the rectangle's centre; other stages a 4-corner
            // polygon clockwise from the top left.
            if (g == 0) {
                hkPut<float>(r, HK_RULE_POINT, ((x1 + x2) / 2) / w);
                hkPut<float>(r, HK_RULE_POINT + 4, ((y1 + y2) / 2) / h);
            } else {
                hkPut<qint32>(r, HK_RULE_REGION_COUNT, 4);
                const float corners[4][2] = {{x1 / w, y1 / h}, {x2 / w, y1 / h}, {x2 / w, y2 / h}, {x1 / w, y2 / h}};
                for (int k = 0; k < 4; ++k) {
                    hkPut<float>(r, HK_RULE_REGION_POINTS + 8 * k, corners[k][0]);
                    hkPut<float>(r, HK_RULE_REGION_POINTS + 8 * k + 4, corners[k][1]);
                }
            }
        }
    }

    // Size and preset number are written again in case the read replaced them.
    hkPut<qint32>(block.data(), 0, HK_PRESET_SIZE);
    hkPut<quint16>(block.data(), HK_PRESET_PRESET, 1);
    if (NET_DVR_SetSTDConfig(user, HK_CMD_SET_PRESET,
                             stdDescriptor(condition, HK_PRESET_COND_SIZE, block.data(), nullptr, HK_PRESET_SIZE))) {
        qInfo("预置点设置 is successful!");
        return true;
    }
    qInfo("预置点 failed, error code: %d\n", int(NET_DVR_GetLastError()));
    return false;
}

int HKHotCamera::GetTemperature(int rule, bool* ok)
{
    if (ok)
        *ok = false;
    std::memset(temperature, 0, sizeof temperature);
    unsigned int returned = 0;
    // The rule number is passed as the channel argument of the query.
    if (user < 0 || !NET_DVR_GetDVRConfig(user, HK_CMD_GET_RULE_TEMPERATURE, rule, temperature, HK_TEMPERATURE_SIZE, &returned)) {
        qInfo("获取温度失败, error code: %d\n", int(NET_DVR_GetLastError()));
        return 0;
    }
    const float max = hkGet<float>(temperature, HK_TEMPERATURE_MAX);
    const float min = hkGet<float>(temperature, HK_TEMPERATURE_MIN);
    const float avg = hkGet<float>(temperature, HK_TEMPERATURE_AVERAGE);
    qDebug("result:%d MaxValue:%d AvageValue:%d MinValue:%d  \r\n", rule, int(max), int(avg), int(min));
    if (ok)
        *ok = true;
    // int(avg) truncates toward zero before scaling: 36.7 gives 3600, -2.5 gives -200.
    return int(avg) * 100;
}
