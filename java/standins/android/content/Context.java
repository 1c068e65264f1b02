package android.content;

import com.quorvel.testing.Recorder;

public class Context {
    public Context getApplicationContext() {
        Recorder.add("Context.getApplicationContext()");
        return new Context() {
            @Override
            public String toString() { return "ApplicationContext"; }
        };
    }

    public Object getSystemService(String name) {
        Recorder.add("Context.getSystemService(String " + name + ")");
        return "vibrator".equals(name) ? new android.os.Vibrator() : null;
    }
}
