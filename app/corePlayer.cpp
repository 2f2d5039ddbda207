/*
 * Implements the player: the live screen hands it a current and a next item, Start moves the next
 * song into place and plays it on the engine, and a 100 ms timer tick (OnMessage) compares the
 * audio clock with the song's end to move on or stop. Each update method works out a value from
 * the playing state, the current slide and the settings, and tells every display only when it
 * differs from the last value sent; updateCcli is the exception and always sends. Displays are
 * walked through EachDisplay, and each song leaving the current slot goes through recordPlay
 * first.
 */
#include "app/corePlayer.h"

#include "app/dataManager.h"
#include "app/settingsTable.h"
#include "core/base/directories.h"
#include "core/formats/json.h"
#include "core/formats/jsonPrinter.h"
#include "data/play.h"
#include "data/session.h"
#include "media/multiPlayer.h"

#include <cmath>

namespace {

// Engine positions are read as samples at this rate: 88200 samples are 2000 ms.
constexpr double s_sampleRate = 44100.0;
// The period handed to m_timer.Start; StartItemNow's two seconds span about twenty ticks.
constexpr int s_tickMs = 100;
// How long a song faded out by StartItemNow sounds before the next item starts.
constexpr double s_startNowDelayMs = 2000.0;

ClsMultiPlayer& Engine()
{
    return *ClsMultiPlayer::GetSingleton();
}

double AudioClockMs()
{
    // For example, 441000 samples give 10000 ms.
    return double(Engine().GetCurrentSample()) * 1000.0 / s_sampleRate;
}

bool SameColour(colourRGB const& a, colourRGB const& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

ClsString PageOf(ClsPointer<ClsSlide> const& slide, int page)
{
    // An empty text without a slide, so callers can send the result as it stands.
    return slide ? slide->GetPage(page) : ClsString();
}

} // namespace

ClsCorePlayer* ClsCorePlayer::GetSingleton()
{
    return ClsSingleton<ClsCorePlayer>::Get();
}

void ClsCorePlayer::Free()
{
    ClsSingleton<ClsCorePlayer>::Free();
}

// Seeds the last-sent style from the settings, so the first update calls tell displays of a real
// difference only.
ClsCorePlayer::ClsCorePlayer()
{
    m_background = setting::background.Get();
    m_foreground = setting::foreground.Get();
    m_font = setting::font.Get();
    m_colourFrom = setting::colourFrom.Get();
    m_colourTo = setting::colourTo.Get();
    m_align = setting::align.Get();
    m_textSize = setting::textSize.Get();
    m_marginLeft = setting::marginLeft.Get();
    m_marginRight = setting::marginRight.Get();
    m_marginTop = setting::marginTop.Get();
    m_marginBottom = setting::marginBottom.Get();
}

ClsCorePlayer::~ClsCorePlayer()
{
    // Stops the ticks before the player goes; preventSleep(false) releases the host's hold only if
    // Start left one.
    m_timer.Stop();
    preventSleep(false);
}

bool ClsCorePlayer::SetController(ClsCorePlayerControllerTarget* controller)
{
    m_pController = controller;
    return true;
}

bool ClsCorePlayer::AddDisplay(ClsCorePlayerDisplayTarget* display)
{
    m_displays.AddTail(display);
    // A late display gets the state already sent so it matches the others; the key reaches it only
    // at its next change.
    display->textChanged(m_text);
    display->nextTextChanged(m_nextText);
    display->backgroundChanged(m_background, m_colourFrom, m_colourTo);
    display->foregroundChanged(m_foreground, m_font, m_align, float(m_textSize));
    display->marginsChanged(float(m_marginLeft), float(m_marginRight), float(m_marginTop), float(m_marginBottom));
    return true;
}

bool ClsCorePlayer::RemoveDisplay(ClsCorePlayerDisplayTarget* display)
{
    // Removes the first node holding this pointer; AddDisplay does not reject duplicates.
    for (auto* node = m_displays.GetHead(); node; node = node->next) {
        if (node->data == display)
            return m_displays.Remove(node);
    }
    return false;
}

void ClsCorePlayer::clearItems()
{
    // Resets the items without telling any display; Clear leaves that out, and Stop sends the
    // empty state itself.
    m_songStart = m_songEnd = 0;
    m_text.Free();
    m_nextText.Free();
    m_pSong.Free();
    m_pSlide.Free();
    m_nPage = 0;
    m_pNextSong.Free();
    m_pNextSlide.Free();
    m_nNextPage = 0;
}

bool ClsCorePlayer::Clear()
{
    m_bPlaying = m_bPaused = false;
    clearItems();
    return true;
}

bool ClsCorePlayer::Start()
{
    preventSleep(true);
    // Nothing queued: m_bPlaying stays false, no timer starts, and the controller shows its
    // slides, though sleep is already prevented.
    if (!m_pNextSong) {
        if (m_pController)
            m_pController->movedToNextSlide();
        return true;
    }
    // A song still sounding is stopped so the next one starts on a silent engine.
    if (!Engine().isFinished())
        Engine().Stop();
    m_bPlaying = true;
    m_bPaused = false;
    // Zeroed so that moveToNextSong measures the new song from the present clock.
    m_songStart = m_songEnd = 0;
    moveToNextSong();
    updateKey();
    updateBackground();
    updateCcli();
    Engine().SetVolume(float(setting::mainVolume.Get()));
    // Without a loop, or if the timer fails to start, OnMessage runs once directly and no further
    // ticks follow.
    if (m_pLoop && m_timer.Start(m_pLoop, this, 0, nullptr, s_tickMs))
        m_timer.Fire();
    else
        OnMessage(0, nullptr);
    return true;
}

bool ClsCorePlayer::Stop(bool stopAudio)
{
    // Recorded first, because clearItems below drops m_pSong.
    recordPlay();
    // With stopAudio false the engine and timer keep running: the audio plays out while the
    // displays empty, and the tick stops both once the engine finishes.
    if (stopAudio) {
        Engine().Stop();
        m_timer.Stop();
    }
    m_bPlaying = m_bPaused = false;
    clearItems();
    EachDisplay([&](ClsCorePlayerDisplayTarget& display) {
        display.textChanged(m_text);
        display.nextTextChanged(m_nextText);
    });
    updateKey();
    updateBackground();
    updateForeground();
    updateMargins();
    updateCcli();
    if (m_pController)
        m_pController->stopped();
    updateShouldShow();
    preventSleep(false);
    return true;
}

// The engine and timer are left alone; with m_bPlaying false the tick never moves to a next song,
// and background and align fall back to the settings.
bool ClsCorePlayer::Pause()
{
    m_bPlaying = false;
    m_bPaused = true;
    m_songStart = m_songEnd = 0;
    m_text.Free();
    m_nextText.Free();
    EachDisplay([&](ClsCorePlayerDisplayTarget& display) {
        display.textChanged(m_text);
        display.nextTextChanged(m_nextText);
    });
    updateKey();
    updateBackground();
    updateCcli();
    updateShouldShow();
    if (m_pController)
        m_pController->paused();
    return true;
}

bool ClsCorePlayer::Fade(bool up)
{
    return Engine().Fade(up);
}

int ClsCorePlayer::getFadeRate()
{
    return Engine().getFadeRate();
}

bool ClsCorePlayer::SetVolume(float volume)
{
    m_volume = volume;
    return true;
}

bool ClsCorePlayer::informControllerOfChange()
{
    if (m_pController)
        m_pController->playerChanged();
    return true;
}

bool ClsCorePlayer::OnChange()
{
    updateKey();
    updateBackground();
    updateForeground();
    updateMargins();
    updateCcli();
    return true;
}

bool ClsCorePlayer::CanBeCurrentItem(ClsPointer<ClsSong>& song, ClsPointer<ClsSlide>&, int) const
{
    // Slide and page play no part, so any page of the current song can be current.
    return song == m_pSong;
}

bool ClsCorePlayer::CanBeNextItem(ClsPointer<ClsSong>& song, ClsPointer<ClsSlide>& slide, int page) const
{
    // A next item is judged against the current song too.
    return CanBeCurrentItem(song, slide, page);
}

bool ClsCorePlayer::SetCurrentItem(ClsPointer<ClsSong>& song, ClsPointer<ClsSlide>& slide, int page)
{
    m_pSong = song;
    // Only a new slide resizes the text and restyles the outputs; a page change within one slide
    // just sends the page.
    if (!(slide == m_pSlide)) {
        m_pSlide = slide;
        if (m_pSlide) {
            setTextSize(m_pSlide->GetPages());
            updateKey();
        }
        updateBackground();
        updateForeground();
    }
    m_nPage = page;
    m_text = PageOf(m_pSlide, m_nPage);
    sendText();
    // The end is rebuilt from the kept start: start 5000 ms and a 180 s song give 185000 ms.
    updateSongTime();
    updateShouldShow();
    return true;
}

bool ClsCorePlayer::SetNextItem(ClsPointer<ClsSong>& song, ClsPointer<ClsSlide>& slide, int page)
{
    m_pNextSong = song;
    m_pNextSlide = slide;
    m_nNextPage = page;
    updateSongTime();
    return true;
}

bool ClsCorePlayer::StartItemNow(ClsPointer<ClsSong>& song, ClsPointer<ClsSlide>& slide, int page)
{
    // A whole-output fade heading down (rate below 0) is turned up so the next song is heard; the
    // end two seconds ahead makes a tick at least that late move to the queued item: clock 60000
    // ms gives end 62000 ms.
    Engine().FadeOutCurrentlyPlayingRegions();
    if (Engine().getFadeRate() < 0)
        Engine().Fade(true);
    SetNextItem(song, slide, page);
    m_songEnd = AudioClockMs() + s_startNowDelayMs;
    return true;
}

bool ClsCorePlayer::SetText(ClsString text)
{
    // The text alone is the one page it is sized by.
    m_text = text;
    ClsList<ClsString> pages;
    pages.AddTail(m_text);
    setTextSize(pages);
    sendText();
    return true;
}

bool ClsCorePlayer::ClearText()
{
    m_text.Free();
    sendText();
    return true;
}

bool ClsCorePlayer::Resend(ClsCorePlayerDisplayTarget& display)
{
    // Sends the stored pages and text, not the current slide's, so the display matches what the
    // others were last sent.
    display.setTextSize(m_pages);
    display.textChanged(m_text);
    display.foregroundChanged(m_foreground, m_font, currentAlign(), float(m_textSize));
    return true;
}

bool ClsCorePlayer::isLive() const
{
    return m_bPlaying || m_bPaused || (m_pController && m_pController->hasCurrentItem());
}

double ClsCorePlayer::currentTime() const
{
    return AudioClockMs();
}

double ClsCorePlayer::songStartTime() const
{
    double const now = currentTime();
    // Elapsed time is scaled by the engine's ratio: now 10000, start 4000 and ratio 0.5 give 10000
    // - 0.5 * 6000 = 7000.
    return now - Engine().GetTimeRatio() * (now - m_songStart);
}

double ClsCorePlayer::songEndTime() const
{
    double const now = currentTime();
    // Now 10000, end 70000 and ratio 0.5 give 10000 + 30000 = 40000.
    return now + Engine().GetTimeRatio() * (m_songEnd - now);
}

ClsPointer<ClsSong>& ClsCorePlayer::currentSong()
{
    // Static so the returned reference outlives the call when neither song is held.
    static ClsPointer<ClsSong> s_none;
    if (m_pSong)
        return m_pSong;
    if (m_pNextSong)
        return m_pNextSong;
    return s_none;
}

double ClsCorePlayer::songLength() const
{
    // Duration in seconds: 212.5 gives 212500 ms; no song gives 0, so the end equals the start.
    return m_pSong ? m_pSong->duration * 1000.0 : 0.0;
}

void ClsCorePlayer::updateSongTime()
{
    m_songEnd = m_songStart + songLength();
}

void ClsCorePlayer::moveToNextPage()
{
    ClsString const page = PageOf(m_pSlide, m_nPage);
    EachDisplay([&](ClsCorePlayerDisplayTarget& display) { display.textChanged(page); });
}

bool ClsCorePlayer::OnMessage(int, void*)
{
    // Read before any stop below, so the comparison uses the clock as this tick began.
    unsigned long long const sample = Engine().GetCurrentSample();
    // With both times zeroed, now >= m_songEnd holds, so a playing run moves on at this same tick.
    if (Engine().isFinished()) {
        Engine().Stop();
        m_songStart = m_songEnd = 0;
    }
    float current = 0;
    int level = 0;
    float const main = Engine().GetVolume(&current, &level);
    // A downward fade that reached silence stops the run before the controller hears of it; an
    // upward one at the main volume reports true on every tick while that level holds.
    if (level < 0 && current == 0.0f) {
        Stop(true);
        if (m_pController)
            m_pController->fadeFinished(false);
    } else if (level > 0 && current == main && m_pController) {
        m_pController->fadeFinished(true);
    }

    // Whole milliseconds: sample 66150 gives 1500 ms.
    double const now = std::trunc(double(sample) * 1000.0 / s_sampleRate);
    if (m_bPlaying && now >= m_songEnd) {
        // The controller is asked only when neither a song nor a slide is queued; its true moves
        // on to an empty next item.
        bool const queued = m_pNextSong || m_pNextSlide;
        if (!queued && !(m_pController && m_pController->songFinished())) {
            Stop(true);
        } else {
            moveToNextSong();
            updateKey();
            updateBackground();
            updateCcli();
        }
    } else if (Engine().isFinished()) {
        // Reached when not playing, as after Stop(false) or a pause: the engine and timer stop
        // once the audio ends.
        Engine().Stop();
        m_timer.Stop();
    }

    // The current slide's page, not the song's lyrics as such: the live screen takes a line off the outputs by
    // making the song current without a slide, and the tick must not put the line back.
    ClsString const text = m_bPlaying && m_pSong && m_pSlide ? m_pSlide->GetPage(m_nPage) : ClsString();
    // Sent only on change, so steady ticks do not repaint the displays.
    if (text != m_text) {
        m_text = text;
        sendText();
    }
    return true;
}

void ClsCorePlayer::updateKey()
{
    ClsString key;
    int pitch = 0;
    int capo = 0;
    // Outside a playing song the key, pitch and capo are cleared, so displays drop them.
    if (m_bPlaying && m_pSong) {
        key = m_pSong->key;
        pitch = int(m_pSong->pitchChange);
        capo = int(m_pSong->capoPosition);
    }
    if (key == m_key && capo == m_nCapoPosition && pitch == m_nPitchChange)
        return;
    m_key = key;
    m_nPitchChange = pitch;
    m_nCapoPosition = capo;
    EachDisplay([&](ClsCorePlayerDisplayTarget& display) { display.keyChanged(m_key, pitch, capo); });
}

void ClsCorePlayer::updateBackground()
{
    ClsString name;
    colourRGB from;
    colourRGB to;
    // A pause shows the default background.
    SlideBackground(m_bPaused ? nullptr : m_pSlide.Get(), name, from, to);
    if (name != m_background || !SameColour(from, m_colourFrom) || !SameColour(to, m_colourTo)) {
        m_background = name;
        m_colourFrom = from;
        m_colourTo = to;
        EachDisplay([&](ClsCorePlayerDisplayTarget& display) {
            display.backgroundChanged(m_background, m_colourFrom, m_colourTo);
        });
    }
    // The logo shows only when neither playing nor paused; m_bLogoShown starts true, so the host
    // first hears of it when a run begins.
    bool const logo = !m_bPlaying && !m_bPaused;
    if (logo != m_bLogoShown) {
        m_bLogoShown = logo;
        if (m_pHost)
            m_pHost->ShowLogo(logo);
    }
}

void ClsCorePlayer::updateForeground()
{
    // Colour, font and size come from the settings only; only the alignment follows the slide.
    colourRGB const colour = setting::foreground.Get();
    ClsString const font = setting::font.Get();
    double const size = setting::textSize.Get();
    long const align = currentAlign();
    if (SameColour(colour, m_foreground) && font == m_font && size == m_textSize && align == m_align)
        return;
    m_foreground = colour;
    m_font = font;
    m_textSize = size;
    m_align = align;
    EachDisplay([&](ClsCorePlayerDisplayTarget& display) {
        display.foregroundChanged(m_foreground, m_font, m_align, float(m_textSize));
    });
}

long ClsCorePlayer::currentAlign() const
{
    return !m_bPaused && m_pSlide ? m_pSlide->align : setting::align.Get();
}

void ClsCorePlayer::updateMargins()
{
    double const left = setting::marginLeft.Get();
    double const right = setting::marginRight.Get();
    double const top = setting::marginTop.Get();
    double const bottom = setting::marginBottom.Get();
    if (left == m_marginLeft && right == m_marginRight && top == m_marginTop && bottom == m_marginBottom)
        return;
    m_marginLeft = left;
    m_marginRight = right;
    m_marginTop = top;
    m_marginBottom = bottom;
    EachDisplay([&](ClsCorePlayerDisplayTarget& display) {
        display.marginsChanged(float(left), float(right), float(top), float(bottom));
    });
}

// Always sent, changed or not.
void ClsCorePlayer::updateCcli()
{
    ClsString line;
    if (m_bPlaying && m_pSong) {
        line = m_pSong->title;
        if (m_pSong->artists.HasContent())
            line += ClsString("\n") + m_pSong->artists;
        if (m_pSong->ccli != 0)
            line += ClsString("\nCCLI #") + ClsString((long long)m_pSong->ccli);
    } else if (m_bPlaying) {
        // A playing slide without a song shows the licence number three lines down: setting
        // "12345" gives "\n\n\nCCLI: #12345".
        ClsString const number = setting::ccliNumber.Get();
        if (number.HasContent())
            line.Format("\n\n\nCCLI: #%s", (char const*)number);
    }
    EachDisplay([&](ClsCorePlayerDisplayTarget& display) { display.ccliChanged(line); });
}

void ClsCorePlayer::moveToNextSong()
{
    // The outgoing song's play is recorded before its pointer is replaced.
    if (m_pSong)
        recordPlay();
    m_pSong = m_pNextSong;
    m_pSlide = m_pNextSlide;
    m_nPage = m_nNextPage;
    m_pNextSong.Free();
    m_pNextSlide.Free();
    m_nNextPage = 0;
    // A slide-only item shows its page and tells the controller; the song times are left as they
    // were.
    if (!m_pSong) {
        moveToNextSlide();
    } else {
        // A song queued without a slide shows its own.
        if (!m_pSlide)
            m_pSlide = m_pSong->slide;
        m_songStartedAt = ClsDateTime::GetSystemDateTime();
        Engine().PlaySong(int(m_pSong->pitchChange), int(m_pSong->tempoChange));
        // A file that cannot be opened adds no track: the engine then reports itself finished and the next
        // tick moves on.
        (void)Engine().PlayFile(g_directoryContent + cache_directory + m_pSong->filename, 0);
        // The end is the clock now plus the song's length, as songLength gives it for the new
        // song.
        m_songStart = AudioClockMs();
        m_songEnd = m_songStart + songLength();
        if (m_pHost)
            m_pHost->SetShowChords(setting::showChordsInternal.Get() != 0, setting::showChordsExternal.Get() != 0);
        // Sized by the song's own slide even when another slide was queued with it.
        setTextSize(m_pSong->slide ? m_pSong->slide->GetPages() : ClsList<ClsString>());
        if (m_pController)
            m_pController->started();
    }
    updateForeground();
    updateShouldShow();
}

void ClsCorePlayer::moveToNextSlide()
{
    ClsString const page = PageOf(m_pSlide, m_nPage);
    EachDisplay([&](ClsCorePlayerDisplayTarget& display) { display.textChanged(page); });
    if (m_pController)
        m_pController->movedToNextSlide();
}

void ClsCorePlayer::recordPlay()
{
    if (!m_pSong)
        return;
    // The difference of the internal values is multiplied by 86400, so it is read in days: 0.0025
    // gives 216 s.
    ClsDateTime const now = ClsDateTime::GetSystemDateTime();
    // Both ends have one-second resolution, so a song stopped within its first second counts 0 s.
    double const length = std::round((now.GetInternal() - m_songStartedAt.GetInternal()) * 86400.0);
    bool const externalScreen = m_pHost && m_pHost->IsOutputShown();

    ClsJson json = CreateJsonObject();
    json.AddObject("idSong", CreateJsonId(m_pSong->id));
    json.AddObject("length", CreateJsonReal(length));
    json.AddObject("externalScreen", CreateJsonBoolean(externalScreen));
    ClsString text;
    if (ClsJsonPrinter().Print(json, text, false))
        (void)ClsDataManager::GetSingleton()->RecordAppEvent("song_played", text, ClsDateTime());

    // The usage event goes out regardless; a play row is stored only under a signed-in user.
    long long const idUser = ClsSession::GetCurrentSession()->idUser;
    if (idUser == 0)
        return;
    ClsPlay play;
    play.idSong = m_pSong->id;
    play.idUser = idUser;
    play.datetime = m_songStartedAt;
    play.length = length;
    play.externalScreen = externalScreen;
    play.subscribed = true;
    // Nothing is reported: a play that cannot be stored is only missing from the statistics.
    (void)play.Insert();
}

void ClsCorePlayer::sendText()
{
    EachDisplay([&](ClsCorePlayerDisplayTarget& display) { display.textChanged(m_text); });
}

void ClsCorePlayer::setTextSize(ClsList<ClsString> const& pages)
{
    m_pages = pages;
    EachDisplay([&](ClsCorePlayerDisplayTarget& display) { display.setTextSize(pages); });
}

void ClsCorePlayer::preventSleep(bool prevent)
{
    // Only a change reaches the host, keeping at most one hold.
    if (prevent == m_bPreventingSleep)
        return;
    m_bPreventingSleep = prevent;
    if (m_pHost)
        m_pHost->PreventSleep(prevent);
}

void ClsCorePlayer::updateShouldShow()
{
    // The controller learns of its current item only after SetCurrentItem returns, so isLive would answer for
    // the item before; what the player itself holds answers for this one.
    if (setting::showExternalAlways.Get() == 0 && m_pHost)
        m_pHost->SetShouldShow(m_bPlaying || m_bPaused || m_pSong || m_pSlide);
}
