// A bare application that hosts the plug-in's editor in a plain window, so a
// script can drive it with real mouse and keyboard events under a virtual X
// server and check what the processor made of them.
//
// It plays the host: it owns one processor, prepares it, feeds it blocks from
// a fake audio thread at (a multiple of) real time and opens the editor with
// createEditorIfNeeded in an undecorated top-level window at the screen's
// top-left corner, so a screen pixel is a window pixel (BREVANT_TEST_WINDOW_AT
// in the environment, "x,y", places it elsewhere: on a second display, for
// one). The window follows the
// editor's size, as a host's window does, and sizes the editor to the window
// when the window is resized from outside (xdotool windowsize: the user
// resizing the host's window). BREVANT_TEST_HOST in the environment plays
// other hosts:
//   keeps-size  only ever grows its window and, a moment after every size
//               the editor asks for, sizes the editor back to the window
//               through the editor's constrainer, as some LV2 hosts do;
//   late-off-by-one
//               grants every size, then 0.7 s later (long after the time in
//               which any size is the host's answer) answers it once more a
//               pixel wider, as a VST3 host did.
// BREVANT_TEST_EDITORS=2 opens a second instance beside the first, as a host
// shows two plug-in windows at once: its own processor, fed by its own fake
// audio thread, and its editor in a window named "Brevant Editor Test 2" at
// x = 960. Then each editor gets a native window of its own inside its host
// window, as the plug-in formats embed an editor, and the host window follows
// the editor's size. The report then also holds the second one's page, track,
// report and Kick's Comp value, its master's solo band and second equaliser
// gain and its window's size ("page2", "activeTrackType2", "reportHash2",
// "kickThreshold2", "masterSoloBand2", "masterEqGain1_2", "windowSize2").
// "valueBoxOpen" and "valueBoxOpen2" say whether a knob's value box is open
// for typing in the first and the second window.
//
// The driving script talks to it with signals:
//   SIGUSR1  write the report (see writeReport) into the output folder
//   SIGUSR2  close the editor, let the message loop run, open a new one
//   SIGTERM  close the editor, stop the audio, write the report, quit
// and, where a step needs the audio to stand still, with a file: a number N
// in "audio-limit" in the output folder lets the audio thread run N more
// blocks and then wait; "run" lets it go on. "hide" or "show" in a file
// "window" hides the host's window (the editor in it lives on) or shows it
// again, as a host does that only hides its plug-in window on closing. The
// app takes each file away once it has read it.
//
// Usage: brevant_editor_test_app <output folder> [audio speed factor]
//
// Threads: the message thread owns the window, the editor and the reports;
// the fake audio thread only calls processBlock. Signal handlers only raise
// flags that a message-thread timer polls.

#include "plugin/PluginProcessor.h"
#include "ui/PageChangeGuard.h"
#include "ui/PluginEditor.h"
#include "ui/ScalableEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <limits>
#include <thread>

namespace
{
    std::atomic<int> reportRequests { 0 };
    std::atomic<int> reopenRequests { 0 };
    std::atomic<bool> quitRequested { false };

    extern "C" void onSignal (int sig)
    {
        if (sig == SIGUSR1)
            reportRequests.fetch_add (1);
        else if (sig == SIGUSR2)
            reopenRequests.fetch_add (1);
        else
            quitRequested.store (true);
    }

    void installSignalHandlers()
    {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset (&action.sa_mask);
        for (int sig : { SIGUSR1, SIGUSR2, SIGTERM, SIGINT })
            sigaction (sig, &action, nullptr);
    }

    // Calls processBlock from its own thread, paced to real time divided by
    // the speed factor. The signal is an A minor chord over a pulsing A bass
    // with a slow walk through the A minor scale on top: a clear key for the
    // key finder, a changing level for the meters and a full spectrum.
    class FakeAudioThread
    {
    public:
        FakeAudioThread (BrevantPluginAudioProcessor& p, double sampleRateToUse, int blockSizeToUse, double speedFactor)
            : processor (p), sampleRate (sampleRateToUse), blockSize (blockSizeToUse),
              speed (speedFactor > 0.0 ? speedFactor : 1.0)
        {
            thread = std::thread ([this] { run(); });
        }

        ~FakeAudioThread()
        {
            stopFlag.store (true);
            thread.join();
        }

        long blocksProcessed() const noexcept { return blocks.load(); }

        // Lets the thread run this many more blocks, then wait; a negative
        // count lets it run on.
        void limitTo (long moreBlocks)
        {
            blockLimit.store (moreBlocks < 0 ? std::numeric_limits<long>::max() : blocks.load() + moreBlocks);
        }

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            const auto period = std::chrono::duration<double> (blockSize / sampleRate / speed);
            auto next = std::chrono::steady_clock::now();

            while (! stopFlag.load())
            {
                if (blocks.load() >= blockLimit.load())
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
                    next = std::chrono::steady_clock::now();
                    continue;
                }

                fill (buffer);
                processor.processBlock (buffer, midi);
                blocks.fetch_add (1);

                next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
                const auto now = std::chrono::steady_clock::now();
                if (next > now)
                    std::this_thread::sleep_until (next);
                else
                    next = now; // fell behind (a slow build): do not try to catch up
            }
        }

        void fill (juce::AudioBuffer<float>& buffer)
        {
            // A minor scale from A3, one note every half second.
            static constexpr double scale[] = { 220.0, 246.94, 261.63, 293.66, 329.63, 349.23, 392.0 };
            const double twoPi = juce::MathConstants<double>::twoPi;

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const double t = (double) sampleCount / sampleRate;
                const double pulse = 0.55 + 0.45 * std::pow (0.5 + 0.5 * std::cos (twoPi * 2.0 * t), 4.0);
                const double melodyHz = scale[(sampleCount / (long) (sampleRate / 2.0)) % 7];

                bassPhase += 110.0 / sampleRate;
                rootPhase += 220.0 / sampleRate;
                thirdPhase += 261.63 / sampleRate;
                fifthPhase += 329.63 / sampleRate;
                melodyPhase += melodyHz / sampleRate;

                const double s = pulse * (0.20 * std::sin (twoPi * bassPhase) + 0.12 * std::sin (twoPi * rootPhase))
                               + 0.08 * std::sin (twoPi * thirdPhase) + 0.08 * std::sin (twoPi * fifthPhase)
                               + 0.06 * std::sin (twoPi * melodyPhase);

                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.setSample (c, i, (float) s);
                ++sampleCount;
            }

            for (auto* phase : { &bassPhase, &rootPhase, &thirdPhase, &fifthPhase, &melodyPhase })
                *phase -= std::floor (*phase);
        }

        BrevantPluginAudioProcessor& processor;
        const double sampleRate;
        const int blockSize;
        const double speed;
        long sampleCount = 0;
        double bassPhase = 0, rootPhase = 0, thirdPhase = 0, fifthPhase = 0, melodyPhase = 0;
        std::atomic<bool> stopFlag { false };
        std::atomic<long> blocks { 0 };
        std::atomic<long> blockLimit { std::numeric_limits<long>::max() };
        std::thread thread;
    };

    // One line per component inside the editor, depth first, so the script can
    // read what the window shows without reading pixels:
    //   kind|componentID|text|showing|x,y,w,h|extra
    // with the bounds in window (= screen) pixels, after the editor's scaling.
    // kind is TextEditor, ComboBox, Button, Slider, Label or Component (the class name
    // of anything else is not stable enough to test against).
    void describeComponents (juce::Component& root, juce::Component& c, juce::StringArray& lines)
    {
        for (auto* child : c.getChildren())
        {
            juce::String kind = "Component", text, extra;

            if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            {
                kind = "TextEditor";
                text = editor->getText();
                const auto selection = editor->getHighlightedRegion();
                extra = "focus=" + juce::String (editor->hasKeyboardFocus (true) ? 1 : 0)
                      + ";selection=" + juce::String (selection.getStart()) + "-" + juce::String (selection.getEnd());
            }
            else if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            {
                kind = "ComboBox";
                text = box->getText();
                extra = "id=" + juce::String (box->getSelectedId());
            }
            else if (auto* button = dynamic_cast<juce::Button*> (child))
            {
                kind = "Button";
                text = button->getButtonText();
                extra = "toggle=" + juce::String (button->getToggleState() ? 1 : 0);
            }
            else if (auto* slider = dynamic_cast<juce::Slider*> (child))
            {
                kind = "Slider";
                text = juce::String (slider->getValue(), 3);
            }
            else if (auto* label = dynamic_cast<juce::Label*> (child))
            {
                kind = "Label";
                text = label->getText();
            }

            const auto area = root.getLocalArea (child, child->getLocalBounds());
            lines.add (kind + "|" + child->getComponentID() + "|" + text.replaceCharacters ("|\n\r", "/  ")
                       + "|" + juce::String (child->isShowing() ? 1 : 0)
                       + "|" + juce::String (area.getX()) + "," + juce::String (area.getY())
                       + "," + juce::String (area.getWidth()) + "," + juce::String (area.getHeight())
                       + "|" + extra);

            // The parts of a text editor, box, button, knob or label say nothing new.
            if (kind == "Component")
                describeComponents (root, *child, lines);
        }
    }

    // Where the keyboard focus is, as kind:componentID, the ID being that of
    // the nearest component up the tree that has one; a knob's open value
    // box is "valueBox:" and the knob's ID. "none" when nothing has it.
    juce::String describeFocus()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused == nullptr)
            return "none";

        juce::String kind = "Component";
        if (dynamic_cast<juce::TextEditor*> (focused) != nullptr)
            kind = dynamic_cast<juce::Label*> (focused->getParentComponent()) != nullptr ? "valueBox" : "TextEditor";
        else if (dynamic_cast<juce::ComboBox*> (focused) != nullptr)
            kind = "ComboBox";
        else if (dynamic_cast<juce::Button*> (focused) != nullptr)
            kind = "Button";
        else if (dynamic_cast<juce::Slider*> (focused) != nullptr)
            kind = "Slider";
        else if (dynamic_cast<juce::Label*> (focused) != nullptr)
            kind = "Label";
        else if (dynamic_cast<BrevantPluginAudioProcessorEditor*> (focused) != nullptr)
            kind = "editor";

        auto* named = focused;
        while (named != nullptr && named->getComponentID().isEmpty())
            named = named->getParentComponent();
        return kind + ":" + (named != nullptr ? named->getComponentID() : juce::String());
    }

    // What input the window has handled: where the last mouse event
    // happened, and how many presses and releases the framework took in. The
    // script counts what it sent and waits until these catch up, so it knows
    // each click, drag and key has been handled before it checks what it
    // did. A position alone would not do: the framework makes up pointer
    // moves of its own (after a layout change, for one), which can report
    // the spot the script's last move went to while a release before it
    // still waits. The presses are the framework's own count, which also
    // takes in the presses the editor swallows after a page change (no
    // component sees those); every press but one held down now is released.
    class MouseTracker : public juce::MouseListener
    {
    public:
        explicit MouseTracker (juce::Component& windowToTrack)
            : window (windowToTrack), pressesBefore (juce::Desktop::getInstance().getMouseButtonClickCounter()) {}

        void mouseMove (const juce::MouseEvent& e) override { note (e); }
        void mouseEnter (const juce::MouseEvent& e) override { note (e); }
        void mouseExit (const juce::MouseEvent& e) override { note (e); }
        void mouseDown (const juce::MouseEvent& e) override { note (e); }
        void mouseDrag (const juce::MouseEvent& e) override { note (e); }
        void mouseUp (const juce::MouseEvent& e) override { note (e); }

        long presses() const { return juce::Desktop::getInstance().getMouseButtonClickCounter() - pressesBefore; }
        long releases() const
        {
            return presses() - (juce::Desktop::getInstance().getMainMouseSource().isDragging() ? 1 : 0);
        }

        juce::Point<int> last { -1, -1 };

    private:
        void note (const juce::MouseEvent& e) { last = e.getEventRelativeTo (&window).getPosition(); }

        juce::Component& window;
        const int pressesBefore;
    };

    // The host's window: undecorated, at the screen origin, always as large as
    // the editor it holds.
    class HostWindow : public juce::Component,
                       private juce::ComponentListener,
                       private juce::KeyListener,
                       private juce::Timer
    {
    public:
        enum class Kind { grants, keepsSize, lateOffByOne };

        HostWindow (juce::AudioProcessorEditor* editorToShow, Kind hostKind,
                    const juce::String& name = "Brevant Editor Test", int x = -1, bool embedEditor = false)
            : editor (editorToShow), kind (hostKind), embedded (embedEditor)
        {
            setName (name);
            setOpaque (true);
            addMouseListener (&tracker, true);
            if (! embedded)
                addAndMakeVisible (*editor);
            editor->setTopLeftPosition (0, 0);
            setSize (editor->getWidth(), editor->getHeight());
            setTopLeftPosition (x < 0 ? placeFromEnvironment() : juce::Point<int> (x, 0));
            addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            setVisible (true);
            if (embedded)
            {
                editor->addMouseListener (&tracker, true);
                editor->addKeyListener (this);
                editor->addComponentListener (this);
                editor->addToDesktop (0, getWindowHandle());
                editor->setVisible (true);
            }
            toFront (true);
        }

        ~HostWindow() override
        {
            removeMouseListener (&tracker);
            if (embedded)
            {
                editor->removeMouseListener (&tracker);
                editor->removeKeyListener (this);
                editor->removeComponentListener (this);
                editor->removeFromDesktop();
            }
        }

        juce::AudioProcessorEditor& getEditor() { return *editor; }
        const MouseTracker& mouseInput() const { return tracker; }
        long keyReleases() const { return releasedKeys; }

        // A key's release travels from the focused component up through its
        // parents until one takes it; no widget of the editor takes a
        // release, so every key the window handled ends here.
        bool keyStateChanged (bool isKeyDown) override
        {
            if (! isKeyDown)
                ++releasedKeys;
            return false;
        }

        // The same for an editor in a window of its own.
        bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }
        bool keyStateChanged (bool isKeyDown, juce::Component*) override { return keyStateChanged (isKeyDown); }

        // An editor in a window of its own asks for its size: granted.
        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
        {
            if (wasResized)
                setSize (editor->getWidth(), editor->getHeight());
        }

        // Draws whatever is waiting to be drawn, so a screenshot taken after
        // the next report shows the state that report describes.
        void paintPendingAreas()
        {
            if (auto* peer = getPeer())
                peer->performAnyPendingRepaintsNow();
            if (auto* peer = editor->getPeer(); embedded && peer != nullptr)
                peer->performAnyPendingRepaintsNow();
        }

        void childBoundsChanged (juce::Component* child) override
        {
            if (child != editor.get() || answering)
                return;

            if (kind != Kind::keepsSize)
            {
                setSize (editor->getWidth(), editor->getHeight());
                if (kind == Kind::lateOffByOne)
                    answerLateOffByOne();
                return;
            }

            setSize (juce::jmax (getWidth(), editor->getWidth()), juce::jmax (getHeight(), editor->getHeight()));
            juce::Component::SafePointer<HostWindow> safeThis (this);
            juce::MessageManager::callAsync ([safeThis]
            {
                if (auto* w = safeThis.getComponent())
                {
                    const juce::ScopedValueSetter<bool> answeringNow (w->answering, true);
                    w->editor->setBoundsConstrained (w->getLocalBounds());
                }
            });
        }

        // The window resized from outside: the editor is given its size.
        void resized() override
        {
            if (kind != Kind::keepsSize && ! answering && editor->getBounds() != getLocalBounds())
            {
                const juce::ScopedValueSetter<bool> answeringNow (answering, true);
                editor->setBounds (getLocalBounds());
            }
        }

        // Answers the size the editor has now once more, a pixel wider, 0.7 s
        // later, unless the editor's size has changed since. Gone with the
        // window.
        void answerLateOffByOne()
        {
            lateAnswerTo = editor->getBounds();
            startTimer (700);
        }

        void timerCallback() override
        {
            stopTimer();
            if (editor->getBounds() != lateAnswerTo)
                return;
            const juce::ScopedValueSetter<bool> answeringNow (answering, true);
            editor->setSize (lateAnswerTo.getWidth() + 1, lateAnswerTo.getHeight());
            setSize (editor->getWidth(), editor->getHeight());
        }

        // The window's top-left corner: the screen's, unless
        // BREVANT_TEST_WINDOW_AT says "x,y".
        static juce::Point<int> placeFromEnvironment()
        {
            const auto at = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("BREVANT_TEST_WINDOW_AT", {}), ",", {});
            if (at.size() != 2)
                return {};
            return { at[0].getIntValue(), at[1].getIntValue() };
        }

        // The outer editor, when the editor is the plug-in's own.
        BrevantScalableEditor* scalableEditor() { return dynamic_cast<BrevantScalableEditor*> (editor.get()); }

        // The main editor's page in window pixels, after the outer editor's
        // scaling and placing.
        juce::Rectangle<int> pageBounds()
        {
            // The editor sits at the window's origin, as a child or in a
            // native window of its own.
            if (auto* page = findPage (*editor))
                return editor->getLocalArea (page, page->getLocalBounds());
            return {};
        }

        // The page shown: 1 song, 2 track, 3 module; 0 without the main editor.
        int page()
        {
            if (auto* main = dynamic_cast<BrevantPluginAudioProcessorEditor*> (findPage (*editor)))
                return (int) main->getUiState();
            return 0;
        }

        // Whether a label in the editor (a knob's value box) is open for
        // typing.
        bool valueBoxOpen() { return anyLabelEdited (*editor); }

        bool pageChangeGuardArmed()
        {
            if (auto* page = findPage (*editor))
                for (auto* child : page->getChildren())
                    if (auto* guard = dynamic_cast<PageChangeGuard*> (child))
                        return guard->isArmed();
            return false;
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    private:
        static bool anyLabelEdited (juce::Component& c)
        {
            if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && label->isBeingEdited())
                return true;
            for (auto* child : c.getChildren())
                if (anyLabelEdited (*child))
                    return true;
            return false;
        }

        static juce::Component* findPage (juce::Component& c)
        {
            if (dynamic_cast<BrevantPluginAudioProcessorEditor*> (&c) != nullptr)
                return &c;
            for (auto* child : c.getChildren())
                if (auto* page = findPage (*child))
                    return page;
            return nullptr;
        }

        MouseTracker tracker { *this };
        long releasedKeys = 0;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        const Kind kind;
        const bool embedded;
        bool answering = false;
        juce::Rectangle<int> lateAnswerTo;
    };
}

class EditorTestApp : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "Brevant Editor Test"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto args = getCommandLineParameterArray();
        if (args.isEmpty())
        {
            std::fprintf (stderr, "usage: brevant_editor_test_app <output folder> [audio speed factor]\n");
            setApplicationReturnValue (2);
            quit();
            return;
        }

        outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
        outputFolder.createDirectory();
        const double speed = args.size() > 1 ? args[1].getDoubleValue() : 1.0;

        installSignalHandlers();

        processor = makePreparedProcessor();
        audio = std::make_unique<FakeAudioThread> (*processor, sampleRate, blockSize, speed);

        if (juce::SystemStats::getEnvironmentVariable ("BREVANT_TEST_EDITORS", "1") == "2")
        {
            secondProcessor = makePreparedProcessor();
            secondAudio = std::make_unique<FakeAudioThread> (*secondProcessor, sampleRate, blockSize, speed);
        }

        openEditor();
        startTimer (20);
    }

    static std::unique_ptr<BrevantPluginAudioProcessor> makePreparedProcessor()
    {
        auto p = std::make_unique<BrevantPluginAudioProcessor>();
        p->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        p->prepareToPlay (sampleRate, blockSize);
        return p;
    }

    void shutdown() override
    {
        stopTimer();
        window.reset();
        secondWindow.reset();
        audio.reset();
        secondAudio.reset();
        if (processor != nullptr)
            processor->releaseResources();
        if (secondProcessor != nullptr)
            secondProcessor->releaseResources();
        processor.reset();
        secondProcessor.reset();
    }

    void systemRequestedQuit() override { quitRequested.store (true); }
    void anotherInstanceStarted (const juce::String&) override {}

private:
    void timerCallback() override
    {
        if (quitRequested.exchange (false))
        {
            stopTimer();
            window.reset();
            secondWindow.reset();
            // Let anything the editor posted before it went run against nothing.
            juce::MessageManager::callAsync ([this]
            {
                audio.reset();
                secondAudio.reset();
                writeReport();
                quit();
            });
            return;
        }

        if (reopenRequests.load() > 0)
        {
            reopenRequests.fetch_sub (1);
            stopTimer();
            window.reset();
            secondWindow.reset();
            juce::MessageManager::callAsync ([this]
            {
                openEditor();
                startTimer (20);
            });
            return;
        }

        const auto limitFile = outputFolder.getChildFile ("audio-limit");
        if (limitFile.existsAsFile() && audio != nullptr)
        {
            const auto text = limitFile.loadFileAsString().trim();
            if (text.isNotEmpty())
            {
                audio->limitTo (text == "run" ? -1 : text.getLargeIntValue());
                limitFile.deleteFile();
            }
        }

        const auto windowFile = outputFolder.getChildFile ("window");
        if (windowFile.existsAsFile() && window != nullptr)
        {
            const auto text = windowFile.loadFileAsString().trim();
            if (text == "hide" || text == "show")
            {
                window->setVisible (text == "show");
                windowFile.deleteFile();
            }
        }

        if (reportRequests.load() > 0)
        {
            reportRequests.fetch_sub (1);
            writeReport();
        }
    }

    void openEditor()
    {
        const auto host = juce::SystemStats::getEnvironmentVariable ("BREVANT_TEST_HOST", {});
        const auto kind = host == "keeps-size" ? HostWindow::Kind::keepsSize
                        : host == "late-off-by-one" ? HostWindow::Kind::lateOffByOne
                        : HostWindow::Kind::grants;
        if (auto* editor = processor->createEditorIfNeeded())
            window = std::make_unique<HostWindow> (editor, kind, "Brevant Editor Test", -1, secondProcessor != nullptr);
        if (secondProcessor != nullptr)
            if (auto* editor = secondProcessor->createEditorIfNeeded())
                secondWindow = std::make_unique<HostWindow> (editor, kind, "Brevant Editor Test 2", 960, true);
    }

    // Writes widgets.txt (see describeComponents), state.xml (the processor's
    // saved state as text) and, last, report.txt: one "name=value" a line with
    // what the processor holds that the saved state does not show, the
    // editor's size and the last mouse event the window handled. Each file is
    // replaced whole, so a reader that waits for report.txt sees all three
    // complete.
    void writeReport()
    {
        auto& p = *processor;
        juce::StringArray lines;
        auto add = [&lines] (const char* name, const juce::String& value) { lines.add (juce::String (name) + "=" + value); };

        juce::MemoryBlock state;
        {
            const juce::ScopedLock sl (p.stateLock);
            add ("activeTrackType", p.activeTrackType);
            add ("songApplied", p.currentSong.applied ? "1" : "0");
            add ("songTempo", juce::String (p.currentSong.tempo, 1));
            add ("songTuning", juce::String (p.currentSong.tuning));
            add ("songKeyRoot", juce::String (p.currentSong.keyRoot));
            add ("songKeyMajor", p.currentSong.keyMajor ? "1" : "0");
            add ("reportLines", juce::String (juce::StringArray::fromLines (p.mixplanRawText.trimEnd()).size()));
            add ("reportHash", juce::String::toHexString (p.mixplanRawText.hashCode64()));

            if (p.master != nullptr)
            {
                const auto eq = p.master->getUserEq();
                for (int i = 0; i < 3; ++i)
                {
                    add (("masterEqFreq" + juce::String (i)).toRawUTF8(), juce::String (eq.freq[i], 3));
                    add (("masterEqGain" + juce::String (i)).toRawUTF8(), juce::String (eq.gainDb[i], 3));
                }
            }
        }
        p.getStateInformation (state);

        add ("activeKind", juce::String (p.activeKind.load()));
        add ("activeStripIndex", juce::String (p.activeStripIndex.load()));
        add ("activeRoomIndex", juce::String (p.activeRoomIndex.load()));
        add ("masterSoloBand", p.master != nullptr ? juce::String (p.master->soloBand.load()) : juce::String ("none"));
        add ("masterShortTermLufs", p.master != nullptr ? juce::String (p.master->shortTermLufs.load(), 1) : juce::String ("none"));
        for (size_t s = 0; s < p.channelStrips.size(); ++s)
            add (("listenIndex" + juce::String ((int) s)).toRawUTF8(), juce::String (p.channelStrips[s]->listenIndex.load()));
        add ("keyFinderHasSignal", p.keyFinder.hasSignal.load() ? "1" : "0");
        add ("keyFinderBlockCount", juce::String (p.keyFinder.blockCount.load()));
        add ("keyFinderDetectedKey", juce::String (p.keyFinder.detectedKey.load()));
        add ("audioBlocks", juce::String (blocksAtLastLook = (audio != nullptr ? audio->blocksProcessed() : blocksAtLastLook)));

        // The displays the framework sees, the main one first: x,y,w,h of
        // each one's user area.
        juce::StringArray displays;
        for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
        {
            const auto& a = d.userArea;
            displays.add (juce::String (a.getX()) + "," + juce::String (a.getY()) + "," + juce::String (a.getWidth()) + ","
                          + juce::String (a.getHeight()));
        }
        add ("displays", displays.joinIntoString (" "));

        add ("editorOpen", window != nullptr ? "1" : "0");
        if (window != nullptr)
        {
            auto& editor = window->getEditor();
            add ("editorGeneric", dynamic_cast<juce::GenericAudioProcessorEditor*> (&editor) != nullptr ? "1" : "0");
            add ("editorWidth", juce::String (editor.getWidth()));
            add ("editorHeight", juce::String (editor.getHeight()));
            const auto& mouse = window->mouseInput();
            add ("lastMouseEvent", juce::String (mouse.last.x) + "," + juce::String (mouse.last.y));
            add ("mousePresses", juce::String (mouse.presses()));
            add ("mouseReleases", juce::String (mouse.releases()));
            // Keys typed into either window: the script counts what it sent.
            add ("keyReleases", juce::String (window->keyReleases() + (secondWindow != nullptr ? secondWindow->keyReleases() : 0)));
            add ("focus", describeFocus());
            const auto page = window->pageBounds();
            add ("pageBounds", juce::String (page.getX()) + "," + juce::String (page.getY()) + ","
                                   + juce::String (page.getWidth()) + "," + juce::String (page.getHeight()));
            add ("windowSize", juce::String (window->getWidth()) + "x" + juce::String (window->getHeight()));
            add ("windowAt", juce::String (window->getScreenX()) + "," + juce::String (window->getScreenY()));
            add ("pageChangeGuardArmed", window->pageChangeGuardArmed() ? "1" : "0");
            add ("page", juce::String (window->page()));
            add ("valueBoxOpen", window->valueBoxOpen() ? "1" : "0");
            if (auto* threshold = p.parameters.getRawParameterValue ("kick_threshold"))
                add ("kickThreshold", juce::String (threshold->load(), 3));
            if (auto* outer = window->scalableEditor())
            {
                add ("scale", juce::String (outer->getScale(), 3));
                add ("waitingForHost", outer->isWaitingForTheHost() ? "1" : "0");
                add ("answerTime", outer->isInTheAnswerTime() ? "1" : "0");
            }
            window->paintPendingAreas();
        }

        if (secondProcessor != nullptr)
        {
            auto& q = *secondProcessor;
            {
                const juce::ScopedLock sl (q.stateLock);
                add ("activeTrackType2", q.activeTrackType);
                add ("reportHash2", juce::String::toHexString (q.mixplanRawText.hashCode64()));
            }
            add ("page2", juce::String (secondWindow != nullptr ? secondWindow->page() : 0));
            if (secondWindow != nullptr)
            {
                add ("windowSize2", juce::String (secondWindow->getWidth()) + "x" + juce::String (secondWindow->getHeight()));
                add ("valueBoxOpen2", secondWindow->valueBoxOpen() ? "1" : "0");
            }
            if (auto* threshold = q.parameters.getRawParameterValue ("kick_threshold"))
                add ("kickThreshold2", juce::String (threshold->load(), 3));
            if (q.master != nullptr)
            {
                add ("masterSoloBand2", juce::String (q.master->soloBand.load()));
                const juce::ScopedLock sl (q.stateLock);
                add ("masterEqGain1_2", juce::String (q.master->getUserEq().gainDb[1], 3));
            }
            if (secondWindow != nullptr)
                secondWindow->paintPendingAreas();
        }

        if (window != nullptr)
        {
            juce::StringArray widgets;
            describeComponents (window->getEditor(), window->getEditor(), widgets);
            outputFolder.getChildFile ("widgets.txt").replaceWithText (widgets.joinIntoString ("\n") + "\n", false, false, "\n");
        }

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
            outputFolder.getChildFile ("state.xml").replaceWithText (xml->toString(), false, false, "\n");
        outputFolder.getChildFile ("report.txt").replaceWithText (lines.joinIntoString ("\n") + "\n", false, false, "\n");
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    juce::File outputFolder;
    long blocksAtLastLook = 0;
    std::unique_ptr<BrevantPluginAudioProcessor> processor;
    std::unique_ptr<FakeAudioThread> audio;
    std::unique_ptr<HostWindow> window;

    // The second instance, when asked for.
    std::unique_ptr<BrevantPluginAudioProcessor> secondProcessor;
    std::unique_ptr<FakeAudioThread> secondAudio;
    std::unique_ptr<HostWindow> secondWindow;
};

START_JUCE_APPLICATION (EditorTestApp)
