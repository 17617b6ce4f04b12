import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

// A stand-in for the game, driven by the launcher tests. It records its arguments in
// testgame-args.txt, then follows testgame-script.txt in the current folder, one
// command a line:
//   print <text>       writes the text and a line end to the console
//   waitfile <name>    waits until the file exists
//   sleep <ms>         pauses
//   exit <code>        ends with that exit code
// Without a script it prints a few lines and the started line, then waits for
// testgame-quit. When it ends it writes testgame-ended.txt.
public class TestGame {
  public static void main(String[] args) throws Exception {
    Files.write(new File("testgame-args.txt").toPath(), Arrays.asList(args), StandardCharsets.UTF_8);
    List<String> script;
    File scriptFile = new File("testgame-script.txt");
    if (scriptFile.exists()) {
      script = Files.readAllLines(scriptFile.toPath(), StandardCharsets.UTF_8);
    } else {
      script = new ArrayList<>(Arrays.asList("print Tarnvale test game", "print Loading data",
          "print Game started successfully", "waitfile testgame-quit", "exit 0"));
    }
    int code = 0;
    for (String line : script) {
      int blank = line.indexOf(' ');
      String command = blank < 0 ? line : line.substring(0, blank);
      String rest = blank < 0 ? "" : line.substring(blank + 1);
      if (command.equals("print")) {
        System.out.println(rest);
        System.out.flush();
      } else if (command.equals("waitfile")) {
        File f = new File(rest);
        while (!f.exists()) Thread.sleep(50);
      } else if (command.equals("sleep")) {
        Thread.sleep(Long.parseLong(rest.trim()));
      } else if (command.equals("exit")) {
        code = Integer.parseInt(rest.trim());
        break;
      }
    }
    ended(code);
    System.exit(code);
  }

  // Written whole and then renamed: a test that sees the file sees its code.
  private static void ended(int code) throws IOException {
    File part = new File("testgame-ended.part");
    Files.write(part.toPath(), Arrays.asList(Integer.toString(code)), StandardCharsets.UTF_8);
    Files.move(part.toPath(), new File("testgame-ended.txt").toPath(), StandardCopyOption.ATOMIC_MOVE);
  }
}
