package standin;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;

/** An installer's processor. Its "patch" is the finished file. */
public final class Patcher {
  public static void main(String[] args) throws IOException {
    if (!Files.isRegularFile(option(args, "--clean"))) throw new IOException("There is no client to patch");
    Path output = option(args, "--output");
    Files.createDirectories(output.getParent());
    Files.copy(option(args, "--apply"), output);
  }

  private static Path option(String[] args, String name) {
    return Paths.get(args[Arrays.asList(args).indexOf(name) + 1]);
  }
}
