package android.net;

import android.os.Parcelable;
import com.quorvel.testing.Recorder;
import java.io.File;

public class Uri implements Parcelable {
    private final String text;

    public Uri(String text) { this.text = text; }

    public static Uri fromFile(File file) {
        Recorder.add("Uri.fromFile(File " + file.getPath() + ")");
        return new Uri("file://" + file.getAbsolutePath());
    }

    @Override
    public String toString() { return text; }
}
