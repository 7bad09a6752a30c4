package standin;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintWriter;
import java.io.StringWriter;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.time.LocalDate;
import java.time.LocalTime;
import java.time.format.DateTimeFormatter;
import java.util.zip.GZIPOutputStream;

/** Logs as the game does: plain lines to logs/latest.log, and XML events to the console once it is configured to. */
final class Log {
  private static final Path LATEST = Paths.get("logs", "latest.log");
  private static final DateTimeFormatter CLOCK = DateTimeFormatter.ofPattern("HH:mm:ss");

  private final boolean asXml = System.getProperty("log4j.configurationFile") != null;
  private final OutputStream console = new FileOutputStream(FileDescriptor.out);
  private final OutputStream file;

  Log() throws IOException {
    Files.createDirectories(LATEST.getParent());
    if (Files.exists(LATEST)) archiveLatest();
    file = Files.newOutputStream(LATEST);
  }

  void info(String thread, String message) {
    write(thread, "INFO", message, null);
  }

  void write(String thread, String level, String message, Throwable thrown) {
    send(file, plain(thread, level, message, thrown));
    print(thread, level, message, thrown);
  }

  /** To the console alone. */
  void print(String thread, String level, String message, Throwable thrown) {
    send(console, asXml ? event(thread, level, message, thrown) : plain(thread, level, message, thrown));
  }

  private static String plain(String thread, String level, String message, Throwable thrown) {
    String line = "[" + CLOCK.format(LocalTime.now()) + "] [" + thread + "/" + level + "]: " + message + "\n";
    return thrown == null ? line : line + trace(thrown);
  }

  private static String event(String thread, String level, String message, Throwable thrown) {
    return "<log4j:Event logger=\"game\" timestamp=\"" + System.currentTimeMillis() + "\" level=\"" + level
        + "\" thread=\"" + thread + "\">\r\n"
        + "  <log4j:Message><![CDATA[" + message + "]]></log4j:Message>\r\n"
        + (thrown == null ? "" : "  <log4j:Throwable><![CDATA[" + trace(thrown) + "]]></log4j:Throwable>\r\n")
        + "</log4j:Event>\r\n\r\n";
  }

  private static String trace(Throwable thrown) {
    StringWriter text = new StringWriter();
    thrown.printStackTrace(new PrintWriter(text));
    return text.toString();
  }

  private static void send(OutputStream stream, String text) {
    try {
      stream.write(text.getBytes(StandardCharsets.UTF_8));
    } catch (IOException error) {
      throw new UncheckedIOException(error);
    }
  }

  private static void archiveLatest() throws IOException {
    int number = 1;
    while (Files.exists(archive(number))) number++;
    try (OutputStream packed = new GZIPOutputStream(Files.newOutputStream(archive(number)))) {
      Files.copy(LATEST, packed);
    }
  }

  private static Path archive(int number) {
    return LATEST.resolveSibling(LocalDate.now() + "-" + number + ".log.gz");
  }
}
