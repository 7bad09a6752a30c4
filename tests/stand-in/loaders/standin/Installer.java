package standin;

import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.Properties;

/** Behaves as a loader's installer does on the command line, including its trust in files that exist already. */
public final class Installer {
  public static void main(String[] args) throws IOException {
    Properties build = new Properties();
    build.load(entry("/installer.properties"));
    if (!Boolean.parseBoolean(build.getProperty("installsClient")) || !args[0].equals("--installClient")) {
      throw new IllegalArgumentException(args[0].substring(2) + " is not a recognized option");
    }
    Path root = Paths.get(args[1]);
    if (!Files.exists(root.resolve("launcher_profiles.json"))) throw new IOException("There is no launcher profile");

    String version = build.getProperty("version");
    unpack("/version.json", root.resolve("versions").resolve(version).resolve(version + ".json"));
    Path patched = root.resolve("libraries").resolve(build.getProperty("patched"));
    if (!Files.exists(patched)) unpack("/data/client.lzma", patched);
    if (System.getenv("STAND_IN_INSTALLER_BREAKS") != null) {
      Files.write(patched, new byte[] {'P', 'K'});
      throw new IOException("The patch does not fit");
    }
    System.out.println("Successfully installed client into launcher.");
  }

  private static void unpack(String name, Path target) throws IOException {
    Files.createDirectories(target.getParent());
    Files.copy(entry(name), target, StandardCopyOption.REPLACE_EXISTING);
  }

  private static InputStream entry(String name) {
    return Installer.class.getResourceAsStream(name);
  }
}
