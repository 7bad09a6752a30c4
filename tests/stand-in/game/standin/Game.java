package standin;

import static java.nio.charset.StandardCharsets.UTF_8;

import java.io.IOException;
import java.io.Reader;
import java.lang.management.ManagementFactory;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.Collection;
import java.util.List;
import java.util.Properties;
import java.util.concurrent.locks.LockSupport;

/** Behaves towards a launcher as the game does, following the script that a test left in its folder. */
public final class Game {
  private static final Path FOLDER = Paths.get("stand-in");

  private final List<String> args;
  private final Properties script;
  private final Log log = new Log();

  private Game(List<String> args, Properties script) throws IOException {
    this.args = args;
    this.script = script;
  }

  public static void main(String[] args) throws Exception {
    Properties script = readScript();
    if (script.containsKey("exitAtOnce")) System.exit(Integer.parseInt(script.getProperty("exitAtOnce")));
    new Game(Arrays.asList(args), script).run();
  }

  private void run() throws Exception {
    String then = script.getProperty("then", "play");
    Runtime.getRuntime().addShutdownHook(new Thread(then.equals("hang") ? Game::waitForEver : this::save));
    report();
    start();
    int flood = Integer.parseInt(script.getProperty("flood", "0"));
    for (int line = 0; line < flood; line++) log.print("Worker-Main-1", "INFO", "Flood line " + line, null);
    join();
    log.info("Server thread", "Player joined the game");
    if (script.containsKey("trickle")) trickle(flood, Long.parseLong(script.getProperty("trickle")));

    if (then.equals("crash")) crash();
    if (!then.equals("quit")) waitForEver();
  }

  private void start() throws IOException {
    log.info("Render thread", "Setting user: " + argument("--username", "Player"));
    if (script.containsKey("leakToken")) log.info("Render thread", "Using " + argument("--accessToken", ""));
    log.info("Render thread", "Reloading ResourceManager: vanilla");
    log.write("Render thread", "WARN", "Missing sound for event: minecraft:item.goat_horn.play", null);
    log.info("Render thread", "Sound engine started");
    log.info("Render thread", "Created: 1024x512x4 minecraft:textures/atlas/blocks.png-atlas");
    System.err.println("[ALSOFT] (WW) No real-time priority for the mixer thread");
  }

  private void join() throws IOException {
    String chosenWorld = argument("--quickPlaySingleplayer", null);
    String server = argument("--quickPlayMultiplayer", chosenWorld == null ? script.getProperty("server") : null);
    String history = argument("--quickPlayPath", null);
    if (server != null) {
      log.info("Render thread", "Connecting to " + server);
      Traces.noteJoin(history, "multiplayer", server, "Minecraft Server");
    } else {
      String world = chosenWorld != null ? chosenWorld : script.getProperty("world", "New World");
      log.info("Server thread", "Preparing start region for dimension minecraft:overworld");
      Traces.createWorld(world);
      Traces.noteJoin(history, "singleplayer", world, world);
    }
    log.info("Render thread", "[System] [CHAT] Saved screenshot as " + Traces.takeScreenshot());
  }

  private void trickle(int from, long pauseMillis) {
    Thread writer =
        new Thread(
            () -> {
              for (int line = from; ; line++) {
                log.print("Worker-Main-1", "INFO", "Flood line " + line, null);
                LockSupport.parkNanos(pauseMillis * 1_000_000);
              }
            },
            "Trickle");
    writer.setDaemon(true);
    writer.start();
  }

  private void crash() {
    log.write("Render thread", "FATAL", "Unreported exception thrown!", new IllegalStateException("Out of <blocks>"));
    System.out.println("#@!@# Game crashed! Crash report saved to: #@!@# crash-reports/crash-client.txt");
    Runtime.getRuntime().halt(255);
  }

  private void save() {
    log.info("Server thread", "Saving worlds");
  }

  private void report() throws IOException {
    writeList("jvm-args", ManagementFactory.getRuntimeMXBean().getInputArguments());
    writeList("args", args);
    writeList("environment", System.getenv().keySet());
    writeList("reported", Arrays.asList());
  }

  private String argument(String name, String otherwise) {
    int index = args.indexOf(name);
    return index < 0 ? otherwise : args.get(index + 1);
  }

  private static void writeList(String name, Collection<String> items) throws IOException {
    StringBuilder text = new StringBuilder();
    for (String item : items) text.append(item).append('\0');
    Traces.write(FOLDER.resolve(name), text.toString().getBytes(UTF_8));
  }

  private static Properties readScript() throws IOException {
    Properties script = new Properties();
    Path path = FOLDER.resolve("script.properties");
    if (!Files.exists(path)) return script;
    try (Reader reader = Files.newBufferedReader(path)) {
      script.load(reader);
    }
    return script;
  }

  private static void waitForEver() {
    while (true) LockSupport.park();
  }
}
