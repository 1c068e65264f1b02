package com.quorvel.testing;

import java.util.ArrayList;
import java.util.List;

/** The calls the stand-ins received, in order. */
public final class Recorder {
    private static final List<String> calls = new ArrayList<>();
    private static String authority = "com.quorvel.wallbreak.fileprovider";

    private Recorder() {}

    public static synchronized void add(String call) { calls.add(call); }

    /** Every recorded call, one a line. */
    public static synchronized String dump() { return String.join("\n", calls); }

    public static synchronized void clear() {
        calls.clear();
        android.content.Intent.resetIds();
    }

    public static void setSdkInt(int level) { android.os.Build.VERSION.SDK_INT = level; }

    /** The one authority the file provider serves; others are refused like on a device. */
    public static synchronized void setProviderAuthority(String a) { authority = a; }
    public static synchronized String providerAuthority() { return authority; }
}
