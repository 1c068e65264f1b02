package android.content;

import android.os.Parcelable;
import com.quorvel.testing.Recorder;

public class Intent implements Parcelable {
    private static int nextId = 1;
    private final int id;

    public static synchronized void resetIds() { nextId = 1; }

    public Intent() {
        synchronized (Intent.class) { id = nextId++; }
        Recorder.add(this + ".<init>()");
    }

    public Intent setAction(String action) {
        Recorder.add(this + ".setAction(String " + action + ")");
        return this;
    }

    public Intent setType(String type) {
        Recorder.add(this + ".setType(String " + type + ")");
        return this;
    }

    public Intent putExtra(String name, String value) {
        Recorder.add(this + ".putExtra(String " + name + ", String " + value.replace("\t", "<TAB>") + ")");
        return this;
    }

    public Intent putExtra(String name, CharSequence value) {
        Recorder.add(this + ".putExtra(String " + name + ", CharSequence " + value + ")");
        return this;
    }

    public Intent putExtra(String name, Parcelable value) {
        Recorder.add(this + ".putExtra(String " + name + ", Parcelable " + value + ")");
        return this;
    }

    public Intent putExtra(String name, Parcelable[] value) {
        Recorder.add(this + ".putExtra(String " + name + ", Parcelable[] " + value.length + ")");
        return this;
    }

    public Intent putExtra(String name, int value) {
        Recorder.add(this + ".putExtra(String " + name + ", int " + value + ")");
        return this;
    }

    public static Intent createChooser(Intent target, CharSequence title) {
        Recorder.add("Intent.createChooser(Intent " + target + ", CharSequence '" + title + "')");
        return new Intent();
    }

    @Override
    public String toString() { return "Intent#" + id; }
}
