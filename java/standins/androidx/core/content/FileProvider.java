package androidx.core.content;

import android.content.Context;
import android.net.Uri;
import com.quorvel.testing.Recorder;
import java.io.File;

public class FileProvider {
    public static Uri getUriForFile(Context context, String authority, File file) {
        Recorder.add("FileProvider.getUriForFile(Context " + context + ", String " + authority + ", File " + file.getPath() + ")");
        if (!authority.equals(Recorder.providerAuthority()))
            throw new IllegalArgumentException("Couldn't find meta-data for provider with authority " + authority);
        return new Uri("content://" + authority + "/cache/" + file.getName());
    }
}
