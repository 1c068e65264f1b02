package android.os;

import com.quorvel.testing.Recorder;

public class VibrationEffect {
    private final long ms;
    private final int amplitude;

    private VibrationEffect(long ms, int amplitude) {
        this.ms = ms;
        this.amplitude = amplitude;
    }

    public static VibrationEffect createOneShot(long milliseconds, int amplitude) {
        Recorder.add("VibrationEffect.createOneShot(long " + milliseconds + ", int " + amplitude + ")");
        return new VibrationEffect(milliseconds, amplitude);
    }

    @Override
    public String toString() { return "OneShot(" + ms + "," + amplitude + ")"; }
}
