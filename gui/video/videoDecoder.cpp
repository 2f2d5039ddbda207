#include "gui/video/videoDecoder.h"

#include "core/base/centredFit.h"
#include "core/base/trace.h"
#include "core/system/scopedLock.h"

#include <libyuv.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <webm/callback.h>
#include <webm/file_reader.h>
#include <webm/webm_parser.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

int const TickId = 1;
size_t const None = SIZE_MAX;

struct FreeDeleter {
    void operator()(void* p) const { free(p); }
};
struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
struct CodecDeleter {
    void operator()(vpx_codec_ctx_t* codec) const
    {
        vpx_codec_destroy(codec);
        delete codec;
    }
};

// ---- the index: what Init learns of the file in one pass ----

struct Track {
    uint64_t number; // 0 when the entry gave none
    uint64_t type; // 1: video
    std::string codec;
    uint32_t width;
    uint32_t height;
    double frameRate; // 0 when the file stores none
};

// A block of a video track: its time and where its first frame lies in the file.
struct Block {
    uint64_t track;
    int64_t time; // nanoseconds
    uint64_t offset;
    uint64_t size;
};

// Tracks in file order, and clusters in file order as runs of blocks.
struct Index {
    bool header = false; // an EBML header came first
    bool info = false; // the segment has its Info
    std::vector<Track> tracks;
    std::vector<Block> blocks;
    std::vector<size_t> clusters; // the first block of each; a cluster ends where the next begins

    size_t ClusterEnd(size_t cluster) const
    {
        return cluster + 1 < clusters.size() ? clusters[cluster + 1] : blocks.size();
    }
    bool IsVideoTrack(uint64_t number) const
    {
        return std::any_of(tracks.begin(), tracks.end(),
            [number](Track const& track) { return track.number == number && track.type == 1; });
    }
};

// Times far apart enough that their difference never overflows, whatever a file claims.
int64_t const TimeLimit = INT64_MAX / 4;

int64_t BlockTime(uint64_t clusterTimecode, int16_t blockTimecode, uint64_t scale)
{
    long double time = ((long double)clusterTimecode + blockTimecode) * (long double)scale;
    return time > TimeLimit ? TimeLimit : time < -TimeLimit ? -TimeLimit : (int64_t)time;
}

uint32_t PixelCount(webm::Element<uint64_t> const& element)
{
    return (uint32_t)std::min<uint64_t>(element.value(), UINT32_MAX);
}

// Frames are skipped, not read: a tick reads the one it decodes from the file.
class Indexer : public webm::Callback {
public:
    explicit Indexer(Index& index)
        : m_index(index)
    {
    }

    webm::Status OnEbml(webm::ElementMetadata const&, webm::Ebml const&) override
    {
        m_index.header = true;
        return Ok();
    }
    webm::Status OnInfo(webm::ElementMetadata const&, webm::Info const& info) override
    {
        m_index.info = true;
        m_nScale = info.timecode_scale.value();
        return Ok();
    }
    webm::Status OnTrackEntry(webm::ElementMetadata const&, webm::TrackEntry const& entry) override
    {
        Track track { entry.track_number.is_present() ? entry.track_number.value() : 0,
            (uint64_t)entry.track_type.value(), entry.codec_id.value(), 0, 0, 0 };
        if (entry.video.is_present()) {
            webm::Video const& video = entry.video.value();
            track.width = PixelCount(video.pixel_width);
            track.height = PixelCount(video.pixel_height);
            track.frameRate = video.frame_rate.is_present() ? video.frame_rate.value() : 0;
        }
        m_index.tracks.push_back(std::move(track));
        return Ok();
    }
    webm::Status OnClusterBegin(
        webm::ElementMetadata const&, webm::Cluster const& cluster, webm::Action* action) override
    {
        m_index.clusters.push_back(m_index.blocks.size());
        m_nClusterTimecode = cluster.timecode.value();
        *action = webm::Action::kRead;
        return Ok();
    }
    webm::Status OnSimpleBlockBegin(
        webm::ElementMetadata const&, webm::SimpleBlock const& block, webm::Action* action) override
    {
        return BeginBlock(block, action);
    }
    webm::Status OnBlockBegin(webm::ElementMetadata const&, webm::Block const& block, webm::Action* action) override
    {
        return BeginBlock(block, action);
    }
    webm::Status OnFrame(webm::FrameMetadata const& frame, webm::Reader* reader, uint64_t* remaining) override
    {
        if (m_bFirstFrame && !m_index.clusters.empty())
            m_index.blocks.push_back({ m_nTrack, m_nTime, frame.position, frame.size });
        m_bFirstFrame = false;
        return Skip(reader, remaining);
    }

private:
    static webm::Status Ok() { return webm::Status(webm::Status::kOkCompleted); }

    webm::Status BeginBlock(webm::Block const& block, webm::Action* action)
    {
        m_bFirstFrame = m_index.IsVideoTrack(block.track_number);
        m_nTrack = block.track_number;
        m_nTime = BlockTime(m_nClusterTimecode, block.timecode, m_nScale);
        *action = webm::Action::kRead;
        return Ok();
    }

    Index& m_index;
    uint64_t m_nScale = 1000000; // nanoseconds a timecode unit, when the Info says nothing
    uint64_t m_nClusterTimecode = 0;
    uint64_t m_nTrack = 0;
    int64_t m_nTime = 0;
    bool m_bFirstFrame = false; // the next frame is the first of a video block
};

// A parse error after the tracks keeps what came before it: a cut download still plays its whole blocks.
bool ReadIndex(FILE* file, Index& index)
{
    int copy = dup(fileno(file));
    FILE* own = copy >= 0 ? fdopen(copy, "rb") : nullptr;
    if (!own) {
        if (copy >= 0)
            close(copy);
        return false;
    }
    webm::FileReader reader(own);
    Indexer indexer(index);
    webm::WebmParser parser;
    for (uint64_t position = reader.Position();;) {
        webm::Status status = parser.Feed(&indexer, &reader);
        if (status.code != webm::Status::kOkPartial || reader.Position() == position)
            break;
        position = reader.Position();
    }
    return index.header && index.info && !index.tracks.empty();
}

// Over the first 100 blocks of the track or its first second, whichever ends first. Infinity without a
// cluster, not a number or infinity for a single block or a span of 0: the caller only keeps sane rates.
double GuessFrameRate(Index const& index, uint64_t track)
{
    if (index.clusters.empty())
        return INFINITY;
    long count = 0;
    int64_t origin = 0;
    int64_t span = 0;
    for (Block const& block : index.blocks) {
        if (block.track != track)
            continue;
        if (count++ == 0)
            origin = block.time;
        span = block.time - origin;
        if (count >= 100 || span > 999999999)
            break;
    }
    return double(count - 1) * 1e9 / double(span);
}

// A timer every 0 ms would spin and one every few minutes would look frozen; 25 is what most videos are.
double PlayableRate(double rate)
{
    return rate >= 1 && rate <= 120 ? rate : 25;
}

vpx_codec_iface_t* CodecInterface(Track const& track)
{
    if (track.type != 1)
        return nullptr;
    if (track.codec == "V_VP8")
        return vpx_codec_vp8_dx();
    if (track.codec == "V_VP9")
        return vpx_codec_vp9_dx();
    return nullptr;
}

// One thread fewer than the processors this process may run on, and at least one.
unsigned int DecoderThreads()
{
    cpu_set_t set;
    long processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : sysconf(_SC_NPROCESSORS_ONLN);
    return (unsigned int)(std::max(processors, 2L) - 1);
}

// The largest frame played: a background fills a screen at most 4K wide. libvpx sizes its buffers from a frame's
// header before it decodes the frame, so a file of a few hundred bytes announcing 16383 x 16383 would cost it
// some 900 MB.
unsigned int const MaxFrameSide = 4096;

// Whether the packet's frame is within the limit as far as its header tells: key frames (and VP9's intra-only
// frames) give their size, which the frames after them keep.
bool FrameSizeAllowed(vpx_codec_iface_t* interface, unsigned char const* data, size_t size)
{
    vpx_codec_stream_info_t info {};
    info.sz = sizeof info;
    (void)vpx_codec_peek_stream_info(interface, data, (unsigned int)size, &info);
    return info.w <= MaxFrameSide && info.h <= MaxFrameSide;
}

// Sizes whose rows libyuv can address with its int strides.
bool Addressable(uint64_t width, uint64_t height)
{
    return width <= INT_MAX / 4 && height <= INT_MAX;
}

// Scales a picture to cover the target in its own proportions: the middle of it, cut at two edges where its
// shape differs from the target's, fills the target whole, so a video of another shape than its frame is
// never stretched. Both are 32-bit pixels.
void ScaleToCover(unsigned char const* pixels, unsigned int stride, unsigned int width, unsigned int height,
    unsigned char* target, unsigned int targetStride, unsigned int targetWidth, unsigned int targetHeight)
{
    ClsPlacedRect const shown = CentredFit(int(width), int(height), targetWidth, targetHeight, fitInside);
    unsigned char const* corner = pixels + size_t(shown.y) * stride + size_t(shown.x) * 4;
    libyuv::ARGBScale(corner, int(stride), shown.width, shown.height, target, int(targetStride), int(targetWidth),
        int(targetHeight), libyuv::kFilterBilinear);
}

} // namespace

// ---- the decoder ----

struct ClsVideoDecoder::State {
    std::unique_ptr<FILE, FileCloser> file;
    uint64_t fileSize = 0;
    Index index;
    uint64_t track = 0; // the number of the track played
    uint32_t width = 0; // as the track header claims; frames bring their own size
    uint32_t height = 0;
    double frameRate = 0;
    vpx_codec_iface_t* interface = nullptr; // libvpx's own, static
    std::unique_ptr<vpx_codec_ctx_t, CodecDeleter> codec;
    size_t cluster = None;
    size_t block = None;
    // The current block's packet gave a frame and may hold more. Not read from the iterator: the VP9 decoder
    // leaves it null.
    bool draining = false;
    vpx_codec_iter_t iterator = nullptr;
    std::unique_ptr<unsigned char, FreeDeleter> frame; // the compressed frame read last
    size_t frameCapacity = 0;
    std::unique_ptr<unsigned char, FreeDeleter> output; // the frame as red, green, blue, alpha
    unsigned int outputWidth = 0;
    unsigned int outputHeight = 0;

    bool OpenCodec()
    {
        // The track's claimed size is only a hint to the decoder, and one past the limit is not passed on.
        bool const plausible = width <= MaxFrameSide && height <= MaxFrameSide;
        vpx_codec_dec_cfg_t config = { DecoderThreads(), plausible ? width : 0, plausible ? height : 0 };
        codec.reset(new vpx_codec_ctx_t {});
        if (vpx_codec_dec_init(codec.get(), interface, &config, VPX_CODEC_USE_FRAME_THREADING) == VPX_CODEC_OK)
            return true;
        codec.reset();
        return false;
    }

    // The block's first frame into the frame buffer. A size past the end of the file is refused before
    // anything is allocated for it: a hostile file could claim any size.
    bool ReadFrame(Block const& block)
    {
        if (block.size == 0 || block.size > UINT_MAX || block.offset > fileSize || block.size > fileSize - block.offset)
            return false;
        if (block.size > frameCapacity) {
            void* grown = realloc(frame.get(), block.size);
            if (!grown)
                return false;
            (void)frame.release();
            frame.reset(static_cast<unsigned char*>(grown));
            frameCapacity = block.size;
        }
        size_t done = 0;
        while (done < block.size) {
            ssize_t n = pread(fileno(file.get()), frame.get() + done, block.size - done, off_t(block.offset + done));
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }

    // The first frame of the track is checked before the decoder ever sees it.
    bool FirstFrameAllowed()
    {
        for (Block const& block : index.blocks) {
            if (block.track == track)
                return !ReadFrame(block) || FrameSizeAllowed(interface, frame.get(), block.size);
        }
        return true;
    }

    // The next frame of the current block: what the last packet still holds, else the block decoded afresh.
    // Null when the block is another track's, cannot be read or decoded, announces a frame past the limit,
    // holds no further frame, or gives a frame that is not 8-bit 4:2:0.
    vpx_image_t* NextImage()
    {
        vpx_image_t* image;
        if (draining) {
            image = vpx_codec_get_frame(codec.get(), &iterator);
        } else {
            Block const& entry = index.blocks[block];
            if (entry.track != track || !ReadFrame(entry) || !FrameSizeAllowed(interface, frame.get(), entry.size)
                || vpx_codec_decode(codec.get(), frame.get(), (unsigned int)entry.size, nullptr, 0) != VPX_CODEC_OK)
                return nullptr;
            image = vpx_codec_get_frame(codec.get(), &iterator);
            draining = image != nullptr;
        }
        return image && image->fmt == VPX_IMG_FMT_I420 ? image : nullptr;
    }

    // Converts at the frame's own size: a stream may change size, and the track header only claims one.
    bool Convert(vpx_image_t const* image)
    {
        unsigned int w = image->d_w;
        unsigned int h = image->d_h;
        if (w == 0 || h == 0 || !Addressable(w, h))
            return false;
        if (w != outputWidth || h != outputHeight) {
            void* resized = realloc(output.get(), size_t(w) * h * 4);
            if (!resized)
                return false;
            (void)output.release();
            output.reset(static_cast<unsigned char*>(resized));
            outputWidth = w;
            outputHeight = h;
        }
        return libyuv::ConvertFromI420(image->planes[VPX_PLANE_Y], image->stride[VPX_PLANE_Y],
                   image->planes[VPX_PLANE_U], image->stride[VPX_PLANE_U], image->planes[VPX_PLANE_V],
                   image->stride[VPX_PLANE_V], output.get(), int(w * 4), int(w), int(h), libyuv::FOURCC_ABGR)
            == 0;
    }
};

ClsVideoDecoder::ClsVideoDecoder()
    : m_pState(std::make_unique<State>())
{
}

ClsVideoDecoder::~ClsVideoDecoder()
{
    Destroy();
    ClsScopedLock hold(m_renderersLock);
    for (ClsVideoRenderer* pRenderer : m_renderers) {
        pRenderer->m_pDecoder = nullptr;
        pRenderer->m_bSubscribed = false;
    }
    m_renderers.RemoveAll();
}

bool ClsVideoDecoder::Init(ClsString const& path, bool loop)
{
    Destroy();
    m_bLoop = loop;
    m_strFile = path;
    State& state = *m_pState;
    state.file.reset(fopen(path, "rb"));
    struct stat info;
    if (!state.file || fstat(fileno(state.file.get()), &info) != 0)
        return false;
    state.fileSize = uint64_t(info.st_size);
    if (!ReadIndex(state.file.get(), state.index))
        return false;
    for (Track const& track : state.index.tracks) {
        // A track without a number is the file's fault: no block can name it.
        if (track.number == 0)
            continue;
        state.interface = CodecInterface(track);
        if (!state.interface)
            continue;
        state.track = track.number;
        state.width = track.width;
        state.height = track.height;
        state.frameRate
            = PlayableRate(track.frameRate != 0 ? track.frameRate : GuessFrameRate(state.index, track.number));
        if (!state.FirstFrameAllowed()) {
            Trace("Error: the video's frames are larger than %u x %u: %s\n", MaxFrameSide, MaxFrameSide,
                static_cast<char const*>(path));
            continue;
        }
        if (state.OpenCodec()) {
            m_bInitialised = true;
            return true;
        }
    }
    return false;
}

void ClsVideoDecoder::Destroy()
{
    if (m_timer.Stop())
        m_loop.Stop();
    m_bInitialised = false;
    *m_pState = State();
}

bool ClsVideoDecoder::Start()
{
    if (!m_loop.Start(0))
        return false;
    m_bEnded = false;
    double rate = m_pState->frameRate;
    return m_timer.Start(&m_loop, this, TickId, nullptr, rate > 0 ? int(1000 / rate) : 40);
}

bool ClsVideoDecoder::Stop()
{
    return m_timer.Stop() && m_loop.Stop();
}

bool ClsVideoDecoder::AddRenderer(ClsVideoRenderer* pRenderer)
{
    ClsScopedLock hold(m_renderersLock);
    bool first = m_renderers.IsEmpty();
    m_renderers.AddTail(pRenderer);
    if (first)
        Start();
    return true;
}

bool ClsVideoDecoder::RemoveRenderer(ClsVideoRenderer* pRenderer)
{
    m_renderersLock.Lock();
    auto* node = m_renderers.GetHead();
    while (node && node->data != pRenderer)
        node = node->next;
    if (!node) {
        m_renderersLock.Unlock();
        return false;
    }
    m_renderers.Remove(node);
    bool last = m_renderers.IsEmpty();
    // Unlocked first: stopping waits for a tick that may be waiting for the lock.
    m_renderersLock.Unlock();
    if (last)
        Stop();
    return true;
}

double ClsVideoDecoder::GetRefreshRate() const
{
    return m_pState->frameRate;
}

bool ClsVideoDecoder::OnMessage(int, void*)
{
    if (m_bEnded)
        return false;
    State& state = *m_pState;
    Index const& index = state.index;
    vpx_image_t* image = nullptr;
    bool wrapped = false;
    while (!image) {
        if (state.cluster == None) {
            if (index.clusters.empty()) {
                m_timer.Stop();
                return false;
            }
            state.cluster = 0;
        }
        bool nextCluster = false;
        if (state.block == None) {
            state.block = index.clusters[state.cluster];
            nextCluster = state.block == index.ClusterEnd(state.cluster);
        }
        if (!nextCluster) {
            // A frame from a fresh packet keeps the block current, so the next tick drains the packet first.
            image = state.NextImage();
            if (!image) {
                state.draining = false;
                state.iterator = nullptr;
                state.block++;
            }
            nextCluster = state.block == index.ClusterEnd(state.cluster);
        }
        if (nextCluster) {
            state.block = None;
            state.cluster++;
        }
        if (state.cluster < index.clusters.size())
            continue;
        if (!m_bLoop) {
            state.cluster = None;
            m_bEnded = true;
            m_timer.Stop();
            if (!image)
                return false;
        } else if (wrapped) {
            // A whole pass without a frame: nothing here decodes, and walking on would hold this thread for ever.
            state.cluster = None;
            m_timer.Stop();
            return false;
        } else {
            wrapped = true;
            state.cluster = 0;
        }
    }
    bool converted = state.Convert(image);
    if (converted) {
        ClsScopedLock hold(m_renderersLock);
        for (ClsVideoRenderer* pRenderer : m_renderers)
            pRenderer->OnDecode(state.output.get(), state.outputWidth, state.outputHeight);
    }
    vpx_img_free(image);
    return converted;
}

// ---- the renderer ----

ClsVideoRenderer::Image::~Image()
{
    free(pixels);
}

void ClsVideoRenderer::Image::SetSize(unsigned int w, unsigned int h, bool keep)
{
    ClsScopedLock hold(lock);
    if ((w == width && h == height) || !Addressable(w, h))
        return;
    size_t bytes = size_t(w) * 4 * h;
    unsigned char* resized = nullptr;
    if (bytes == 0) {
        free(pixels);
    } else if (!keep || !pixels) {
        size_t old = pixels ? size_t(stride) * height : 0;
        resized = static_cast<unsigned char*>(realloc(pixels, bytes));
        if (!resized)
            return;
        if (bytes > old)
            memset(resized + old, 0, bytes - old);
    } else {
        resized = static_cast<unsigned char*>(malloc(bytes));
        if (!resized)
            return;
        ScaleToCover(pixels, stride, width, height, resized, w * 4, w, h);
        free(pixels);
    }
    pixels = resized;
    width = w;
    height = h;
    stride = w * 4;
}

void ClsVideoRenderer::Image::Free()
{
    ClsScopedLock hold(lock);
    free(pixels);
    pixels = nullptr;
    width = height = stride = 0;
}

ClsVideoRenderer::~ClsVideoRenderer()
{
    Destroy();
}

bool ClsVideoRenderer::Init(ClsVideoDecoder* pDecoder)
{
    // Still subscribed to the decoder bound before, it would go on writing here and keep a pointer to this
    // renderer after it is gone.
    if (pDecoder != m_pDecoder)
        Stop();
    m_pDecoder = pDecoder;
    return true;
}

bool ClsVideoRenderer::Start()
{
    if (m_pDecoder && m_pDecoder->IsInit() && !m_bSubscribed) {
        m_pDecoder->AddRenderer(this);
        m_bSubscribed = true;
    }
    if (m_pDecoder)
        m_dFrameRate = m_pDecoder->GetRefreshRate();
    return true;
}

bool ClsVideoRenderer::Stop()
{
    if (m_bSubscribed) {
        m_pDecoder->RemoveRenderer(this);
        m_bSubscribed = false;
    }
    return true;
}

bool ClsVideoRenderer::Resize(int w, int h)
{
    if (w < 0 || h < 0)
        return false;
    m_back.SetSize(unsigned(w), unsigned(h), false);
    m_front.SetSize(unsigned(w), unsigned(h), true);
    return true;
}

bool ClsVideoRenderer::GetImage(unsigned char*& pixels, unsigned int& width, unsigned int& height, unsigned int& stride)
{
    m_front.lock.Lock();
    pixels = m_front.pixels;
    width = m_front.width;
    height = m_front.height;
    stride = m_front.stride;
    return true;
}

bool ClsVideoRenderer::ReleaseImage()
{
    m_front.lock.Unlock();
    return true;
}

void ClsVideoRenderer::OnDecode(unsigned char const* pixels, unsigned int w, unsigned int h)
{
    ClsScopedLock back(m_back.lock);
    if (m_back.pixels && w > 0 && h > 0 && Addressable(w, h))
        ScaleToCover(pixels, w * 4, w, h, m_back.pixels, m_back.stride, m_back.width, m_back.height);
    ClsScopedLock front(m_front.lock);
    std::swap(m_back.pixels, m_front.pixels);
    std::swap(m_back.width, m_front.width);
    std::swap(m_back.height, m_front.height);
    std::swap(m_back.stride, m_front.stride);
    // A resize may have reached the back image before this frame: the new back is brought to the front's
    // size, so the next frame is scaled to it.
    m_back.SetSize(m_front.width, m_front.height, true);
}

void ClsVideoRenderer::Destroy()
{
    Stop();
    m_pDecoder = nullptr;
    m_back.Free();
    m_front.Free();
}
