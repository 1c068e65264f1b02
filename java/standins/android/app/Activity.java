package android.app;

import android.content.Context;
import android.content.Intent;
import com.quorvel.testing.Recorder;

public class Activity extends Context {
    public void startActivity(Intent intent) { Recorder.add("Activity.startActivity(Intent " + intent + ")"); }
}
