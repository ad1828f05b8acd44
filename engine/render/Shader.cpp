/*
 * Turns shader text into compiled passes and keeps the result by name. Find asks Load for a name
 * it has not met; Load expands the includes into one string, and Build cuts that at the #pass
 * lines, lifts out the render state and hands each pass to BuildPass, which compiles it and sorts
 * its uniforms. A failure travels back up as a null or false result with its reason in the problem
 * string, and Find logs it and falls back to the error shader.
 */
#include "engine/render/Shader.h"

#include "engine/core/Log.h"
#include "engine/core/NameId.h"

#include <fstream>
#include <sstream>

namespace engine {

namespace {

// The order must follow BuiltinUniform, because BuildPass uses the index in this table as the
// index into ShaderPass::builtins. The assertion below checks the count, not the order.
constexpr const char* kBuiltinNames[] = {
    "uModel",          "uNormalMatrix",   "uView",           "uProjection",
    "uViewProjection", "uCameraPosition", "uLightDirection", "uLightColor",
    "uAmbientSky",     "uAmbientGround",  "uShadowMatrix",   "uShadowMap",
    "uShadowParams",   "uMainTexelSize",  "uOutputSrgb",     "uTime"};
static_assert(std::size(kBuiltinNames) == static_cast<size_t>(BuiltinUniform::Count));

// Kept in the program so that it does not depend on the shader folder. It needs just the two
// matrices and no material property, so it can stand in for any material's shader.
constexpr const char* kErrorSource = R"(
#pass FORWARD
#ifdef VERTEX
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }
#endif
)";

// Shadow-map sampling is reserved to unit 0; material textures take the units after it.
constexpr int kFirstPropertyUnit = 1;

// Applies one render-state line to the pass. False means the line is not a directive of ours, such
// as #ifdef, and must stay in the GLSL. True means it was consumed, but its value may still be
// bad, so the caller must also look at problem.
bool ParseDirective(const std::string& line, ShaderPass& pass, std::string& problem) {
    std::istringstream words(line);
    std::string directive, value;
    words >> directive >> value;
    if (directive == "#cull") {
        if (value == "back")
            pass.state.cull = CullMode::Back;
        else if (value == "front")
            pass.state.cull = CullMode::Front;
        else if (value == "off")
            pass.state.cull = CullMode::Off;
        else
            problem = "unknown cull mode '" + value + "'";
    } else if (directive == "#ztest") {
        if (value == "lequal")
            pass.state.zTest = DepthTest::LessEqual;
        else if (value == "less")
            pass.state.zTest = DepthTest::Less;
        else if (value == "always")
            pass.state.zTest = DepthTest::Always;
        else if (value == "equal")
            pass.state.zTest = DepthTest::Equal;
        else
            problem = "unknown depth test '" + value + "'";
    } else if (directive == "#zwrite") {
        // Any value other than "off" turns depth writes on, even a missing one; the other
        // directives report a value they do not know.
        pass.state.zWrite = value != "off";
    } else if (directive == "#blend") {
        if (value == "off")
            pass.state.blend = BlendMode::Off;
        else if (value == "alpha")
            pass.state.blend = BlendMode::Alpha;
        else if (value == "additive")
            pass.state.blend = BlendMode::Additive;
        else if (value == "premultiplied")
            pass.state.blend = BlendMode::Premultiplied;
        else if (value == "multiply")
            pass.state.blend = BlendMode::Multiply;
        else
            problem = "unknown blend mode '" + value + "'";
    } else {
        return false;
    }
    return true;
}

} // namespace

int ShaderPass::UniformLocation(std::string_view uniformName) const {
    for (const ProgramUniform& uniform : uniforms)
        if (uniform.name == uniformName)
            return uniform.location;
    return -1;
}

// The device may be gone before the shader, in which case there is nothing left to delete through
// it. A pass that failed to compile holds program 0 and is skipped.
Shader::~Shader() {
    if (!RenderDevice::Alive(m_device))
        return;
    for (const auto* passes : {&m_passes, &m_unshadowed})
        for (const ShaderPass& pass : *passes)
            if (pass.program)
                m_device->DestroyProgram(pass.program);
}

// With duplicate names the first pass wins. The index also fits the unshadowed list, which Build
// fills in the same order.
int Shader::FindPass(std::string_view passName) const {
    for (size_t i = 0; i < m_passes.size(); ++i)
        if (m_passes[i].name == passName)
            return static_cast<int>(i);
    return -1;
}

ShaderLibrary::ShaderLibrary(RenderDevice& device, std::filesystem::path root, std::string versionLine)
    : m_device(device), m_root(std::move(root)), m_version(std::move(versionLine)) {
    std::string problem;
    m_error = Build("Hidden/Error", kErrorSource, problem);
    if (!m_error) {
        Log::Error("The built-in error shader does not compile: " + problem);
        // Find hands out m_error without a check, so it must exist even when its source fails.
        // This fallback has one pass with program 0, which keeps pass(0) valid.
        m_error.reset(new Shader());
        m_error->m_device = &m_device;
        m_error->m_passes.emplace_back();
    }
    // Set after both branches, since the fallback has no name yet and Build does not mark its
    // result as an error.
    m_error->m_name = "Hidden/Error";
    m_error->m_error = true;
}

ShaderLibrary::~ShaderLibrary() = default;

// A failed name is stored as a null entry, so later calls return the error shader without reading
// the file or logging again. Entries are not removed, so a returned pointer holds as long as the
// library.
Shader* ShaderLibrary::Find(std::string_view name) {
    auto found = m_shaders.find(std::string(name));
    if (found != m_shaders.end())
        return found->second ? found->second.get() : m_error.get();
    std::string problem;
    std::unique_ptr<Shader> shader = Load(std::string(name), problem);
    if (!shader)
        Log::Error("Shader " + std::string(name) + ": " + problem + "; drawing with the error shader");
    // Taken before the move below, which leaves the local pointer empty.
    Shader* result = shader ? shader.get() : m_error.get();
    m_shaders.emplace(std::string(name), std::move(shader));
    return result;
}

// Appends the file to out line by line, replacing each #include line with the text of the file it
// names. On failure out may already hold part of the text, so the caller must drop it.
bool ShaderLibrary::ReadWithIncludes(const std::filesystem::path& file, std::string& out, int depth,
                                     std::string& problem) {
    // The shader file itself is depth 0, so includes may nest eight deep. This also ends a file
    // that includes itself.
    if (depth > 8) {
        problem = "includes nested too deeply at " + file.string();
        return false;
    }
    std::ifstream in(file);
    if (!in) {
        problem = "cannot read " + file.lexically_relative(m_root).string();
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("#include", 0) == 0) {
            // The path lies between the first and last quote: in #include "Common.glsl" they are
            // at 9 and 21, which gives the 11 characters from 10. A single quote makes both
            // positions equal and counts as malformed.
            size_t open = line.find('"'), close = line.rfind('"');
            if (open == std::string::npos || close <= open) {
                problem = "malformed #include in " + file.filename().string();
                return false;
            }
            // Include paths start at the shader root, not at the folder of the including file.
            if (!ReadWithIncludes(m_root / line.substr(open + 1, close - open - 1), out, depth + 1, problem))
                return false;
            continue;
        }
        out += line;
        out += '\n';
    }
    return true;
}

std::unique_ptr<Shader> ShaderLibrary::Load(const std::string& name, std::string& problem) {
    if (name.find("..") != std::string::npos) {
        problem = "a shader name may not leave the shader folder";
        return nullptr;
    }
    std::string text;
    if (!ReadWithIncludes(m_root / (name + ".glsl"), text, 0, problem))
        return nullptr;
    return Build(name, text, problem);
}

// Works in two steps: first it splits the text into shared lines and one source per pass, then it
// compiles each pass with the shared lines in front. Any bad directive or failed compile gives up
// the whole shader.
std::unique_ptr<Shader> ShaderLibrary::Build(const std::string& name, const std::string& text,
                                             std::string& problem) {
    std::unique_ptr<Shader> shader(new Shader());
    shader->m_device = &m_device;
    shader->m_name = name;
    std::string shared;
    std::vector<std::pair<ShaderPass, std::string>> passes;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (line.rfind("#queue", 0) == 0) {
            // Accepted before or inside a pass, and the last one wins. Text that is not a number
            // gives 0.
            shader->m_queue = std::atoi(line.c_str() + 6);
            line.clear();
        } else if (line.rfind("#pass", 0) == 0) {
            ShaderPass pass;
            // "#pass FORWARD" yields the text from offset 6; a bare "#pass" is named by its index,
            // such as "0". The trimming below also removes the carriage return of Windows line
            // ends.
            pass.name = line.size() > 6 ? line.substr(6) : std::to_string(passes.size());
            while (!pass.name.empty() && std::isspace(static_cast<unsigned char>(pass.name.back())))
                pass.name.pop_back();
            passes.emplace_back(std::move(pass), std::string());
            line.clear();
        } else if (!passes.empty() && !line.empty() && line[0] == '#') {
            std::string directiveProblem;
            // Lines it does not recognise stay in the source for the GLSL preprocessor.
            if (ParseDirective(line, passes.back().first, directiveProblem)) {
                if (!directiveProblem.empty()) {
                    problem = "line " + std::to_string(lineNumber) + ": " + directiveProblem;
                    return nullptr;
                }
                line.clear();
            }
        }
        // Keep line numbers of compile logs equal to the file's by leaving emptied lines in place.
        (passes.empty() ? shared : passes.back().second) += line + '\n';
    }
    if (passes.empty()) {
        problem = "no #pass in the file";
        return nullptr;
    }
    // Only a file that tests the define gets the second variant: the others would build the same.
    const bool variants = text.find("SHADOWS") != std::string::npos;
    for (auto& entry : passes) {
        ShaderPass& pass = entry.first;
        const std::string source = shared + entry.second;
        // Copied before BuildPass fills in the program and uniforms, so the second variant shares
        // the name and render state but gets its own locations.
        ShaderPass unshadowed = pass;
        const bool ok = BuildPass(pass, "#define SHADOWS 1\n", source, problem);
        shader->m_passes.push_back(std::move(pass)); // deleted with the shader, built or not
        if (!ok)
            return nullptr;
        if (variants) {
            const bool built = BuildPass(unshadowed, "", source, problem);
            shader->m_unshadowed.push_back(std::move(unshadowed));
            if (!built)
                return nullptr;
        }
    }
    // BuildPass leaves its program in use after setting the sampler units.
    m_device.UseProgram(0);
    return shader;
}

bool ShaderLibrary::BuildPass(ShaderPass& pass, const std::string& defines, const std::string& source,
                              std::string& problem) {
    const std::string common = m_version + "\nprecision highp float;\nprecision highp int;\n" + defines;
    std::vector<ProgramUniform> uniforms;
    std::string log;
    pass.program = m_device.CreateProgram(common + "#define VERTEX 1\n#line 1\n" + source,
                                          common + "#define FRAGMENT 1\n#line 1\n" + source, uniforms, log);
    if (!pass.program) {
        problem =
            "pass " + pass.name + (defines.empty() ? " (without shadows)" : "") + " does not compile: " + log;
        return false;
    }
    // The sampler units set below go to the program in use, so it has to be selected first.
    m_device.UseProgram(pass.program);
    // Location 0 is valid in GL, so a built-in the program lacks must be marked with -1.
    pass.builtins.fill(-1);
    int unit = kFirstPropertyUnit;
    for (const ProgramUniform& uniform : uniforms) {
        if (uniform.name.rfind("gl_", 0) == 0)
            continue;
        // A name starting with "u" does not become a material property, even when it is missing
        // from the table; it can still be reached through UniformLocation. Any other name becomes
        // a property.
        if (uniform.name[0] == 'u') {
            for (size_t b = 0; b < pass.builtins.size(); ++b)
                if (uniform.name == kBuiltinNames[b])
                    pass.builtins[b] = uniform.location;
            continue;
        }
        ShaderPass::Property property{NameToId(uniform.name), uniform.location, uniform.type, -1};
        if (uniform.type == UniformType::Sampler2D || uniform.type == UniformType::Sampler2DArray ||
            uniform.type == UniformType::Sampler2DShadow) {
            // Units follow the order in which the device lists the samplers: the first gets 1, the
            // next 2. The unit is stored in the program and in the property, so both agree on
            // where the texture belongs.
            property.textureUnit = unit++;
            m_device.SetUniformInt(property.location, property.textureUnit);
        }
        pass.properties.push_back(property);
    }
    pass.uniforms = std::move(uniforms);
    if (int shadow = pass.Location(BuiltinUniform::ShadowMap); shadow >= 0)
        m_device.SetUniformInt(shadow, 0);
    return true;
}

} // namespace engine
