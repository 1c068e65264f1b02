package com.quorvel.engine;

import android.app.Activity;

/** The engine's Android player class: where native code finds the running activity. */
public class QuorvelPlayer {
    public static Activity currentActivity = new Activity();
}
