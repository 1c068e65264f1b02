package android.os;

import com.quorvel.testing.Recorder;

public class Vibrator {
    public void vibrate(long milliseconds) { Recorder.add("Vibrator.vibrate(long " + milliseconds + ")"); }

    public void vibrate(VibrationEffect effect) { Recorder.add("Vibrator.vibrate(VibrationEffect " + effect + ")"); }
}
